// Reader of the netCDF-4 altimetry product.
#pragma once

#include "product/ncproduct.hpp"
#include "product/product_reader.hpp"

// Reads the whole altimetry product `path` at once into `product`, through
// ProductReader (product_reader.hpp) with `choice`, which the comparison
// itself reads slice by slice:
//   global attributes "ellipsoid_semi_major_axis" (m), "ellipsoid_flattening";
//   group "data_01": dimension "time"; variables "time_tai" (double, TAI s),
//     "latitude" and "longitude" (int, each with double "scale_factor"),
//     "altitude" (int, double "scale_factor" and "add_offset", int "_FillValue");
//   group "ku" inside "data_01": variable "ssha" (int, double "scale_factor",
//     int "_FillValue").
// Each variable must have the single dimension "time" and each attribute
// exactly one value. The file is closed before the function returns. A file
// whose content is gzip-compressed is inflated in memory and read the same
// way; every message still names `path`.
//
// Returns only on success. Any fault (a failing library call; a missing
// group, dimension, variable or attribute; a netCDF-3 file, which has no
// groups and is refused before it is read; a variable of another shape; a
// packed variable not of an integer type; an attribute of several values;
// an ellipsoid with a semi-major axis not finite and > 0 or a flattening not
// finite and in [0, 1); a scale_factor or add_offset that is not finite;
// arrays that cannot be allocated; a corrupt or truncated gzip stream)
// writes an "ERROR: ..." line and then "ERROR: quelmar could not process
// <path>" to standard error and ends the process with kExitNetcdf; so does
// a header whose reading crashes the library or does not end
// (ProductChoice::header_bound).
void readncproduct(const char* path, ncproduct* product, const ProductChoice& choice = {});
