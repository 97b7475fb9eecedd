#include "process_exit.hpp"

#include <cstdio>
#include <cstdlib>

void exit_process(int status) {
  std::fflush(stdout);
  std::exit(status);
}
