// Conversion of geodetic coordinates to Earth-fixed Cartesian positions.
#pragma once

#include "numerics/ellipsoid.hpp"

// Converts geodetic latitude `lat` (deg), longitude `lon` (deg, any value)
// and ellipsoidal height `h` on the ellipsoid `e` (semi-major axis a,
// flattening f, 0 for a sphere, below 1) to the Earth-fixed position
// xyz[0..2], in the length unit of a and h. Closed form, no failure: for
// finite inputs the outputs are finite. The inverse of xyz2gd: a position
// taken through xyz2gd and back returns within 1e-7 m for low orbits.
void gd2xyz(double xyz[3], double lat, double lon, double h, const Ellipsoid& e);
