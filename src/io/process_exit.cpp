#include "io/process_exit.hpp"

#include <cstdio>
#include <cstdlib>

#include "io/stdout_buffer.hpp"

void exit_process(int status) {
  // The report's buffer first: stdio is not written to while it holds bytes.
  stdout_flush();
  std::fflush(stdout);
  std::exit(status);
}
