// Writing an altimetry product as a netCDF file.
#pragma once

#include <string>

#include "packed_product.hpp"

namespace samplegen {

// Writes `product` (at least one epoch) to `path`, replacing the file, in
// its layout (product.layout, a row of sample_layouts.hpp) and conventions:
// the global attributes title, the mission's name and the ellipsoid (where
// the layout has them); for each rate the layout writes, its groups,
// dimensions and variables (epochs as double in the layout's time scale,
// packed int32 positions and ssha with the product's scale_factor,
// add_offset and fill value) with the layout's attributes. The grouped
// layout, for one: group data_01 (and data_20) with dimension time and
// variables time_tai, latitude, longitude, altitude; its group ku with ssha.
// In a netCDF-4 file every variable is zlib-deflated in large chunks, so
// that a reader fetching whole variables decompresses each chunk once.
// Returns only on success; a netCDF failure writes the library's message
// naming `path` to standard error and ends the process with kExitNetcdf.
void write_product(const std::string& path, const PackedProduct& product);

}  // namespace samplegen
