/*
 * Hands every caller the same function-local static mutex, initialised thread-safely on first
 * call.
 */
#include "product/netcdf_lock.hpp"

std::mutex& netcdf_mutex() {
  static std::mutex mutex;
  return mutex;
}
