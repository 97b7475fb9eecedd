// What the comparison found at one product epoch, as the -diffs file and the
// estimates take it.
#pragma once

#include <cstdint>

// What became of the epoch: compared, or skipped for one reason. The values
// are those of the -diffs file's epoch_status variable.
enum class EpochStatus : std::int8_t {
  compared = 0,
  before_orbit = 1,          // before the orbit's first epoch, or the orbit is empty
  after_orbit = 2,           // after the orbit's last epoch
  orbit_gap = 3,             // across a hole in the orbit
  interpolation_failed = 4,  // the orbit could not be interpolated
  altitude_missing = 5,      // the product's altitude is its fill value
};

// Bits of the compared epoch's warnings, as the -diffs file's warnings
// variable holds them.
inline constexpr std::int8_t kLatitudeWarning = 1;
inline constexpr std::int8_t kLongitudeWarning = 2;
inline constexpr std::int8_t kAltitudeWarning = 4;

// One product epoch. For a skipped epoch only `ttai` and `status` have a
// meaning (and `warnings` is 0); every other figure is of a compared epoch.
struct EpochOutcome {
  double ttai = 0.0;                    // product epoch, TAI seconds since 2000-01-01 00:00:00
  EpochStatus status = EpochStatus::compared;
  std::int8_t warnings = 0;             // kLatitudeWarning | kLongitudeWarning | kAltitudeWarning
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
