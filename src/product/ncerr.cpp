#include "product/ncerr.hpp"

#include <cstdio>

#include "io/process_exit.hpp"

void product_unreadable(const char* path) {
  std::fprintf(stderr, "ERROR: quelmar could not process %s\n", path);
  exit_process(kExitNetcdf);
}
