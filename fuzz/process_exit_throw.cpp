// exit_process for the fuzz build: see process_exit_throw.hpp.
#include "process_exit_throw.hpp"

#include <cstdio>

#include "io/process_exit.hpp"
#include "io/stdout_buffer.hpp"

void exit_process(int status) {
  stdout_flush();
  std::fflush(stdout);
  throw ProcessExit{status};
}
