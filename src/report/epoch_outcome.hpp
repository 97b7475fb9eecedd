// What became of one product epoch: the record the comparison leaves for
// each epoch of a slice, which the in-order stage of the run turns into the
// run's totals (and any other per-epoch output) in epoch order.
#pragma once

#include <cstdint>

#include "report/report_row.hpp"

// Compared, or skipped for exactly one reason.
enum class EpochStatus : std::uint8_t {
  kCompared,
  kBeforeOrbit,          // before the orbit's first epoch, or the orbit is empty
  kAfterOrbit,           // after the orbit's last epoch
  kOrbitGap,             // across a hole in the orbit
  kInterpolationFailed,  // the orbit could not be interpolated
  kAltitudeMissing,      // the product's altitude is its fill value
};

// Bits of EpochOutcome::flags, set for compared epochs only.
inline constexpr std::uint8_t kLatitudeWarning = 1;   // latitude differs by more than the tolerance
inline constexpr std::uint8_t kLongitudeWarning = 2;  // longitude differs by more than the tolerance
inline constexpr std::uint8_t kAltitudeWarning = 4;   // altitude differs by more than the tolerance
inline constexpr std::uint8_t kSshaMissing = 8;       // the ssha is the product's fill value

struct EpochOutcome {
  EpochStatus status;
  std::uint8_t flags;  // kLatitudeWarning | ..., 0 for a skipped epoch
  // For a compared epoch, its report row (the ssha columns hold the
  // missing-value marker when kSshaMissing is set); for a skipped one only
  // row.index and row.ttai are set.
  ReportRow row;
};
