// What the comparison found at one product epoch, as the -diffs file and the
// estimates take it: beyond the report row, the product's stored values and
// the position difference in the orbit's frame.
#pragma once

#include <cstdint>

#include "report/epoch_outcome.hpp"

// One product epoch. For a skipped epoch only `ttai` and `status` have a
// meaning (and `warnings` is 0); every other figure is of a compared epoch.
// The status values are those of the -diffs file's epoch_status variable,
// the warning bits (kLatitudeWarning, kLongitudeWarning, kAltitudeWarning)
// those of its warnings variable.
struct EpochDifferences {
  double ttai = 0.0;                    // product epoch, TAI seconds since 2000-01-01 00:00:00
  EpochStatus status = EpochStatus::kCompared;
  std::uint8_t warnings = 0;            // kLatitudeWarning | kLongitudeWarning | kAltitudeWarning
  std::int32_t packed_latitude = 0;     // the product's stored values, as read
  std::int32_t packed_longitude = 0;
  std::int32_t packed_altitude = 0;
  std::int32_t packed_ssha = 0;         // the product's ssha fill value where it has none
  bool has_ssha = false;                // false: the report prints the missing-value marker
  double orbit_latitude = 0.0;          // deg, as the report prints it
  double orbit_longitude = 0.0;         // deg, [0, 360), as the report prints it
  double orbit_height = 0.0;            // m
  double altitude_difference = 0.0;     // m, orbit minus product: the report's column 9
  double corrected_ssha = 0.0;          // m, ssha plus the altitude difference, when has_ssha
  double radial = 0.0;                  // m, orbit minus product position, along the orbit's radial
  double along_track = 0.0;             // m, ... along the track
  double cross_track = 0.0;             // m, ... across the track (position x velocity)
  double along_speed = 0.0;             // m/s, the orbit's speed along the track
};
