// An orbit read in an inertial frame turned into the Earth-fixed frame of
// the comparison.
#pragma once

#include <string>

#include "earth/earth_orientation.hpp"
#include "earth/reference_frame.hpp"
#include "orbit/orbit_table.hpp"

// Rotates every position of `orbit`, read in `frame` from the file `path`,
// into the ITRS: x_ITRS = R_c2t(t) B x, B the rotation of `frame` to the
// GCRS and R_c2t the GCRS to ITRS rotation at the sample's epoch t with the
// Earth's orientation interpolated in `eop` (celestial_to_terrestrial.hpp,
// earth_orientation_at), on up to `threads` threads (below 1: one), each
// sample by the same operations whatever their number. Epochs stay as they
// are. An Earth-fixed orbit is left as it is, `eop` unread.
//
// Returns true on success. Returns false, with `fault` (not null) the whole
// message without "ERROR: " ("Record N of the orbit file PATH: EPOCH lies
// outside the Earth orientation file FILE, which covers FIRST to LAST"), at
// the first sample outside `eop`; the samples before it are then rotated,
// the rest untouched.
bool turn_earth_fixed(OrbitTable* orbit, ReferenceFrame frame, const char* path, const EarthOrientationTable& eop,
                      int threads, std::string* fault);
