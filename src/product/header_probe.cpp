#include "product/header_probe.hpp"

#include <netcdf.h>

#include <cstdio>

#include "io/bounded_child.hpp"
#include "product/ncerr.hpp"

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
      std::fprintf(stderr, "ERROR: Reading the header of %s crashed the netCDF library: the file is damaged\n", path);
      break;
    case ChildEnd::kOverran:
      std::fprintf(stderr, "ERROR: Reading the header of %s did not end within %g s: the file is damaged\n", path,
                   std::chrono::duration<double>(bound).count());
      break;
  }
  product_unreadable(path);
}
