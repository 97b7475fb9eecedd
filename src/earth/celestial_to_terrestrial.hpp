// The rotation between the celestial frames an orbit may be given in and the
// terrestrial frame of every comparison.
#pragma once

#include "earth/earth_orientation.hpp"
#include "earth/reference_frame.hpp"

// A rotation matrix, v' = m v.
struct Rotation {
  double m[3][3];
};

// The rotation from the GCRS to the ITRS at `epoch` (GPS s since 2000-01-01
// 12:00:00) with the Earth's orientation `eo` there, by the IERS 2010
// conventions (chapter 5), CIO based, with the IAU 2006/2000A precession and
// nutation, through ERFA:
//   X, Y of the celestial intermediate pole by the IAU 2006/2000A series
//     (eraXy06), plus the observed offsets dX, dY; s by eraS06 from them;
//     the celestial-to-intermediate matrix by eraC2ixys;
//   the Earth rotation angle (eraEra00) at UT1 = TAI + (UT1 - TAI);
//   the polar motion matrix (eraPom00) of x_p, y_p and s' (eraSp00);
//   the three composed by eraC2tcio.
// TT = TAI + 32.184 s, TAI = GPS + 19 s; both dates are passed to ERFA as
// J2000.0 plus the days since, the split that keeps their precision.
//
// Accuracy: the conversion is the conventions' own to ERFA's rounding; what
// bounds it is the Earth orientation given. With dX, dY applied the pole is
// the observed one; the formal errors the 14 C04 series states for 2008 and
// 2022 are 0.02 to 0.08 mas in dX, dY and the pole (0.7 to 2.7 mm at
// 7000 km) and 3 to 9 us in UT1 (1.5 to 4.8 mm); the interpolation's error is in
// earth_orientation.hpp. A conversion through the other route of ERFA (the
// bias-precession-nutation matrix eraPnm06a, X, Y from it, the rotations
// multiplied in Python, ERFA's own leap seconds,
// tests/support/inertial_positions.py) agrees to 0.03 mm on the positions of
// tests/fixtures/earth/inertial_*.txt.
// Not modelled: the diurnal and semidiurnal variations of UT1 and the pole
// by the ocean tides and libration (IERS 2010, section 5.5.1), which no daily
// series holds; an orbit made inertial with them differs from this
// conversion by them.
Rotation celestial_to_terrestrial(double epoch, const EarthOrientation& eo);

// The rotation from `frame` to the GCRS: the identity for kGcrf, the frame
// bias transposed for kEme2000 (eraBp06's rb turns GCRS into the mean J2000
// frame, v_J2000 = rb v_GCRS, so v_GCRS = rb^T v_J2000); for kEarthFixed,
// no celestial frame, the identity.
Rotation celestial_frame_to_gcrs(ReferenceFrame frame);

// The rotation `a` applied after `b`: the product a b.
Rotation composed(const Rotation& a, const Rotation& b);

// `r` applied to the position `p` (m), into `out`.
void rotate(const Rotation& r, const double p[3], double out[3]);
