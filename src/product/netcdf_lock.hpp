// The one lock of the netCDF library in this process.
#pragma once

#include <mutex>

// The netCDF and HDF5 libraries, as Debian builds them, are not thread-safe:
// two threads must never be inside them at once. Whoever calls into them
// while another thread may do so too (the reading of product slices, the
// writing of the -diffs file) holds this mutex for the calls.
std::mutex& netcdf_mutex();
