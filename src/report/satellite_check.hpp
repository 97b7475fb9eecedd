// Whether the product and the orbit are of one satellite: by what the two
// files name before the comparison, and by the size of the differences after it.
#pragma once

#include <string>

#include "orbit/satellites.hpp"

// What the comparison checks of the orbit's satellite.
struct SatelliteCheck {
  SatelliteIdentity orbit;        // what the orbit file names (kNone: a pos_vek file)
  const char* orbit_file = "";    // as given, for the message of a refusal
  bool any_satellite = false;     // -any-satellite: compare whatever satellites the two files name
};

// The identity of the product `product_path` whose mission attribute is
// `mission` ("" when it has none), checked against `check`: when the two
// resolve to different satellites and check.any_satellite is false, writes
//   ERROR: The product P is of S (mission "M") but the orbit file O is of T
//   (satellite ID); give -any-satellite to compare them all the same
// to standard error and ends the process with status 1 (exit_process).
// Otherwise returns the product's identity.
SatelliteIdentity check_product_satellite(const SatelliteCheck& check, const char* product_path,
                                          const std::string& mission);

// The largest RMS of altitude differences (m) that an orbit's error can
// explain. Precise orbits are good to about 1 cm radially, restituted and
// medium-accuracy ones to a few cm, and predicted ones (days ahead) to tens
// of metres, some hundreds at the worst; a product's epoch late by 1 s moves
// its altitude by at most some 30 m (the altitude rate of a near-circular
// orbit over the flattened Earth). A kilometre lies beyond all of these, and
// below what another satellite's orbit gives (a Sentinel-6A product against
// Jason-3's orbit in their tandem flight, half a minute apart on one track:
// an RMS of some 2.5 km) or a time off by a minute or more.
inline constexpr double kMaxOrbitErrorRmsM = 1000.0;

// Whether the RMS `rms_m` (m) of the compared epochs' altitude differences
// lies beyond any orbit's error (above kMaxOrbitErrorRmsM; a NaN too).
bool beyond_orbit_error(double rms_m);

// Writes to standard error the warning for the RMS `rms_m` (m) beyond any
// orbit's error:
//   WARNING: The RMS of the altitude differences, X m, is beyond any orbit's
//   error (1000 m): most likely the orbit is another satellite's, or the
//   product's or the orbit's times are wrong
void warn_beyond_orbit_error(double rms_m);
