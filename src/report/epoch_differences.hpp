// What the comparison found at one product epoch beyond its outcome (the
// report row, the status and the warnings: epoch_outcome.hpp), as the -diffs
// file and the estimates take it: the product's stored values and the
// position difference in the orbit's frame.
#pragma once

#include <cstdint>

#include "report/epoch_outcome.hpp"

// One product epoch. For a skipped epoch only `status` has a meaning; every
// other figure is of a compared epoch.
struct EpochDifferences {
  EpochStatus status = EpochStatus::kCompared;  // the epoch's outcome's, which the estimates need alone
  std::int32_t packed_latitude = 0;     // the product's stored values, as read
  std::int32_t packed_longitude = 0;
  std::int32_t packed_altitude = 0;
  std::int32_t packed_ssha = 0;         // the product's ssha fill value where it has none
  double radial = 0.0;                  // m, orbit minus product position, along the orbit's radial
  double along_track = 0.0;             // m, ... along the track
  double cross_track = 0.0;             // m, ... across the track (position x velocity)
  double along_speed = 0.0;             // m/s, the orbit's speed along the track
  // What the estimates take beside them (difference_estimates.hpp):
  double ttai = 0.0;                    // s, the product epoch (TAI)
  double altitude_difference = 0.0;     // m, orbit minus product: the report's column 9
  double altitude_rate = 0.0;           // m/s, the orbit's velocity along the ellipsoid's normal
  double normal_along = 0.0;            // the normal's along-track component, the frame's u_a . n
};
