// Detection of holes in the orbit table around an epoch.
#pragma once

#include <cstdint>

#include "numerics/interporb.hpp"

// An interval longer than this many median intervals is a hole in the orbit.
// One missing record (an interval of exactly twice the median) is not.
inline constexpr double kGapFactor = 2.0;

// The median of the n-1 intervals torb[i+1] - torb[i] (s): the middle one
// once sorted, or (a + b) / 2 of the two middle ones a <= b for an even
// number of intervals. Requires n >= 2.
double median_interval(const double torb[], std::int32_t n);

// The same of the intervals within the segments of `orbit` (those ending at
// a segment start left out); 0 when there is none (every segment one record).
double median_interval(const OrbitView& orbit);

// Tells the epochs whose interpolation would reach across a hole in the
// orbit table, where an 8-point polynomial runs far from the true orbit.
class OrbitGapCheck {
 public:
  // torb: the table's epochs (GPS s, strictly increasing), n records; the
  // array must outlive the object. The median interval is computed here,
  // once, when n >= kOrbitOrder + 1.
  OrbitGapCheck(const double torb[], std::int32_t n);

  // The same for an orbit of segments: each boundary between two segments
  // (OrbitView::segment_starts) is a hole too, and the median is that of the
  // intervals within the segments. `orbit`'s arrays must outlive the object.
  explicit OrbitGapCheck(const OrbitView& orbit);

  // True when the table has at least kOrbitOrder + 1 records, t is
  // finite and within torb[0] ... torb[n-1], and the window that interporb
  // interpolates from at t holds a segment boundary or an interval longer
  // than kGapFactor times the median interval. False otherwise.
  bool spans_gap(double t) const;

 private:
  OrbitView orbit_;
  double longest_interval_ = 0.0;  // s, kGapFactor times the median interval
};
