// The satellite's state at one epoch, interpolated from the orbit table.
#pragma once

#include <cstdint>

#include "numerics/ellipsoid.hpp"
#include "numerics/orbit_view.hpp"

// Order of the orbit interpolation: polynomials through 8 consecutive records.
inline constexpr std::int32_t kOrbitOrder = 7;

// Interpolates the orbit `orbit` (OrbitView: epochs in GPS seconds since
// 2000-01-01 12:00:00, positions in metres) at the GPS epoch `t` with
// 8-point Lagrange polynomials and converts the position to geodetic
// coordinates on the ellipsoid `ellipsoid` (xyz2gd).
//
// xyz: out, position X, Y, Z (m); llh: out, latitude (deg), longitude (deg,
// (-180, 180]), height (m); vel: out, velocity dX/dt, dY/dt, dZ/dt (m/s),
// or null when the velocity is not wanted (it is then not computed).
// Returns 0 on success. Returns 1 with a message on standard error when t
// lies outside the table, the table has fewer than 8 records, the 8 records
// around t belong to two segments of the orbit (OrbitView::segment_starts),
// or the conversion rejects the position; xyz and llh then hold zeros or the values
// reached so far.
int interporb(double xyz[3], double llh[3], double vel[3], const OrbitView& orbit, double t,
              const Ellipsoid& ellipsoid);

// The interpolation of interporb without the geodetic conversion: the
// position xyz (m) and, when `vel` is not null, the velocity (m/s) of the
// orbit at the GPS epoch `t`, bit for bit as interporb gives them. Returns 0;
// 1, without a message and xyz zero, when t lies outside the table or the
// table has fewer than 8 records.
int interpolate_state(double xyz[3], double vel[3], const OrbitView& orbit, double t);
