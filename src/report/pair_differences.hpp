// The differences between two position sources at the reference's epochs:
// what a comparison of orbits (or of products) keeps of each epoch for its
// summary, its -diffs file and the estimates of the signatures of orbit error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "report/pair_epoch.hpp"

// What became of one epoch of the reference in the comparison of another
// source with it. The values are those of the -diffs file's
// comparison_status flags.
enum class PairEpochStatus : signed char {
  kCompared = 0,        // compared: the row of the report
  kBeforeOther = 1,     // skipped: before the other source's first epoch
  kAfterOther = 2,      // skipped: after the other source's last epoch
  kOtherGap = 3,        // skipped: the other source's interpolation window spans a hole in it
  kReferenceGap = 4,    // skipped: the reference's own window spans a hole in it (no velocity, no frame)
  kNotInterpolated = 5, // skipped: a source has too few epochs for its interpolation, or no frame exists
};

// How many PairEpochStatus values there are.
inline constexpr int kPairEpochStatuses = 6;

// One epoch of the reference, compared (or not) with the other source. All
// positions Earth-fixed; differences are the other source minus the reference.
struct ComparedEpoch {
  std::int32_t index = 0;      // the reference's record (or grid point) index, from 0
  double tai = 0.0;            // TAI s since 2000-01-01 00:00:00
  PairEpochStatus status = PairEpochStatus::kCompared;
  // The rest is set only for a compared epoch.
  double radial = 0.0;                // m, along the reference's position
  double along_track = 0.0;           // m, completing the frame (near the velocity)
  double cross_track = 0.0;           // m, along the orbit normal r x v
  double norm = 0.0;                  // m, the length of the difference vector
  double along_speed = 0.0;           // m/s, the reference's velocity along the track, in the frame's sense
  double argument_of_latitude = 0.0;  // deg, [0, 360): the reference's angle from its ascending node
  double reference[3] = {};           // m, the reference's position
  double reference_velocity[3] = {};  // m/s, the reference's Earth-fixed velocity
  double difference[3] = {};          // m, the difference vector
};

// The compared epoch `e` as the estimators of the signatures take it
// (orbit_signatures.hpp: a bias and the terms once and twice per
// revolution, a Helmert transformation, a time offset).
inline PairEpoch pair_epoch_of(const ComparedEpoch& e) {
  PairEpoch p;
  p.ttai = e.tai;
  for (int k = 0; k < 3; ++k) {
    p.position[k] = e.reference[k];
    p.velocity[k] = e.reference_velocity[k];
    p.difference[k] = e.difference[k];
  }
  p.radial = e.radial;
  p.along_track = e.along_track;
  p.cross_track = e.cross_track;
  return p;
}
