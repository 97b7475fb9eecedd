#include "product/ncerr.hpp"

#include <netcdf.h>

#include <cstdio>

#include "io/process_exit.hpp"

void NCERR(int status, const char* path) {
  if (status == NC_NOERR) return;
  std::fprintf(stderr, "ERROR: %s\n", nc_strerror(status));
  product_unreadable(path);
}

void product_unreadable(const char* path) {
  std::fprintf(stderr, "ERROR: quelmar could not process %s\n", path);
  exit_process(kExitNetcdf);
}
