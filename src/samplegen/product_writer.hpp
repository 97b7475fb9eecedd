// Writing an altimetry product as a netCDF-4 file.
#pragma once

#include <string>

#include "packed_product.hpp"

namespace samplegen {

// Writes `product` (at least one epoch) to `path` as netCDF-4, replacing the file:
//   global attributes title, ellipsoid_semi_major_axis, ellipsoid_flattening
//   (double); group data_01 with dimension time and variables time_tai
//   (double), latitude, longitude, altitude (int32 with the product's
//   scale_factor, add_offset and _FillValue); its group ku with ssha (int32).
// Every variable is zlib-deflated in large chunks, so that a reader fetching
// whole variables decompresses each chunk once. Returns only on success; a
// netCDF failure writes the library's message naming `path` to standard error
// and ends the process with kExitNetcdf.
void write_product(const std::string& path, const PackedProduct& product);

}  // namespace samplegen
