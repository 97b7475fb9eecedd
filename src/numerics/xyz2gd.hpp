// Conversion of Earth-fixed Cartesian positions to geodetic coordinates.
#pragma once

#include "numerics/ellipsoid.hpp"

// Converts the Earth-fixed position (x, y, z) to geodetic latitude,
// longitude and ellipsoidal height on the ellipsoid `e` (semi-major axis a,
// flattening f, 0 for a sphere). x, y, z and a share one length unit. A
// run's ellipsoid has passed valid_ellipsoid where it was chosen; the
// outcomes below for other values hold for any caller.
//
// lat: out, degrees in [-90, 90]; lon: out, degrees in (-180, 180];
// h: out, height above the ellipsoid in the unit of a, finite.
// Returns 0 on success. Returns 1 after an "ERROR: xyz2gd - ..." message on
// standard error when f < 0 or x = y = z = 0 (outputs untouched), or when the
// latitude comes out beyond +-90 degrees or not a number, or the height not
// finite (a coordinate too large to square, a non-finite input or semi-major
// axis) (outputs written).
// When the iteration for latitude and height does not converge it writes its
// message and ends the process with status 1; on a thread that holds a
// DiagnosticSink (io/diagnostics.hpp), the message and the end go into the
// sink instead and it returns 1 (outputs written).
int xyz2gd(double* lat, double* lon, double* h, double x, double y, double z, const Ellipsoid& e);
