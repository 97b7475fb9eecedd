// exit_process for the fuzz build: see process_exit_throw.hpp.
#include "process_exit_throw.hpp"

#include <cstdio>

#include "process_exit.hpp"

void exit_process(int status) {
  std::fflush(stdout);
  throw ProcessExit{status};
}
