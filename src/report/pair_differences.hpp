// The differences between two position sources at the reference's epochs:
// what a comparison of orbits (or of products) keeps of each epoch for its
// summary, its -diffs file and the estimates of the signatures of orbit error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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
struct PairEpoch {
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
  double difference[3] = {};          // m, the difference vector
};

// Every compared epoch of one pair, in the reference's order, as arrays: the
// input of the estimators of the signatures (a bias and the terms once and
// twice per revolution, a Helmert transformation, a time offset). Kept only
// when a summary or a -diffs file asks for them.
struct PairDifferences {
  std::vector<double> tai;                   // TAI s
  std::vector<double> radial, along_track, cross_track;  // m
  std::vector<double> along_speed;           // m/s
  std::vector<double> argument_of_latitude;  // deg
  std::vector<double> reference_x, reference_y, reference_z;     // m
  std::vector<double> difference_x, difference_y, difference_z;  // m

  std::size_t size() const { return tai.size(); }

  // Makes room for `n` epochs: the arrays are not moved while they grow to it.
  void reserve(std::size_t n) {
    for (auto* v : {&tai, &radial, &along_track, &cross_track, &along_speed, &argument_of_latitude, &reference_x,
                    &reference_y, &reference_z, &difference_x, &difference_y, &difference_z}) {
      v->reserve(n);
    }
  }

  // Appends the compared epoch `e`.
  void add(const PairEpoch& e) {
    tai.push_back(e.tai);
    radial.push_back(e.radial);
    along_track.push_back(e.along_track);
    cross_track.push_back(e.cross_track);
    along_speed.push_back(e.along_speed);
    argument_of_latitude.push_back(e.argument_of_latitude);
    reference_x.push_back(e.reference[0]);
    reference_y.push_back(e.reference[1]);
    reference_z.push_back(e.reference[2]);
    difference_x.push_back(e.difference[0]);
    difference_y.push_back(e.difference[1]);
    difference_z.push_back(e.difference[2]);
  }
};
