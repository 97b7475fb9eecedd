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

// The child of a header's first reading (bounded_child.cpp) runs it
// contained: here an exit_process already ends nothing but the work.
int run_contained(const std::function<int()>& run) {
  try {
    return run();
  } catch (const ProcessExit& ended) {
    return ended.status;
  }
}
