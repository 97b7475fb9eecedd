#include "product/header_probe.hpp"

#include <netcdf.h>

#include <cstdio>
#include <string>

#include "io/bounded_child.hpp"
#include "io/process_exit.hpp"
#include "product/ncerr.hpp"

namespace {

// The lines of a damaged header, without the line that ends every product fault.
std::string crashed(const char* path) {
  return std::string("ERROR: Reading the header of ") + path + " crashed the netCDF library: the file is damaged\n";
}
std::string overran(const char* path, std::chrono::milliseconds bound) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", std::chrono::duration<double>(bound).count());
  return std::string("ERROR: Reading the header of ") + path + " did not end within " + seconds +
         " s: the file is damaged\n";
}
// The line that ends every product fault (product_unreadable's, ncerr.hpp).
std::string could_not_process(const char* path) {
  return std::string("ERROR: quelmar could not process ") + path + "\n";
}

}  // namespace

std::unique_ptr<FatalGuard> guard_header_reading(const char* path, std::chrono::milliseconds bound) {
  // Initialised first, as for the child: the guard's bound is the header's
  // reading alone, not the libraries' start.
  static_cast<void>(nc_initialize());
  return std::make_unique<FatalGuard>(crashed(path) + could_not_process(path),
                                      overran(path, bound) + could_not_process(path), bound, kExitNetcdf);
}

void check_header_ends(const char* path, std::chrono::milliseconds bound, const std::function<void()>& read_header) {
  // Before the fork, so that the child inherits the libraries initialised
  // instead of initialising a copy that this process would initialise
  // again: some 0.9 ms a run. Its status is that of the first nc_open too.
  static_cast<void>(nc_initialize());
  switch (run_bounded(read_header, bound)) {
    case ChildEnd::kEnded:
    case ChildEnd::kNotStarted:
      return;
    case ChildEnd::kCrashed:
      std::fputs(crashed(path).c_str(), stderr);
      break;
    case ChildEnd::kOverran:
      std::fputs(overran(path, bound).c_str(), stderr);
      break;
  }
  product_unreadable(path);
}
