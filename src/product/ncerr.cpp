/*
 * Reports the failed product on standard error, then ends in exit_process, which must not return:
 * this function is [[noreturn]].
 */
#include "product/ncerr.hpp"

#include <cstdio>

#include "io/process_exit.hpp"

void product_unreadable(const char* path, const std::string& hint) {
  std::fprintf(stderr, "ERROR: quelmar could not process %s\n", path);
  if (!hint.empty()) std::fprintf(stderr, "ERROR: %s\n", hint.c_str());
  exit_process(kExitNetcdf);
}
