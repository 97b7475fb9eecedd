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

// Tells the epochs whose interpolation would reach across a hole in the
// orbit table, where an 8-point polynomial runs far from the true orbit.
class OrbitGapCheck {
 public:
  // torb: the table's epochs (GPS s, strictly increasing), n records; the
  // array must outlive the object. The median interval is computed here,
  // once, when n >= kOrbitOrder + 1.
  OrbitGapCheck(const double torb[], std::int32_t n);

  // True when the table has at least kOrbitOrder + 1 records, t is
  // finite and within torb[0] ... torb[n-1], and one of the intervals of the
  // window that interporb interpolates from at t is longer than kGapFactor
  // times the median interval. False otherwise.
  bool spans_gap(double t) const;

 private:
  const double* torb_;
  std::int32_t n_;
  double longest_interval_ = 0.0;  // s, kGapFactor times the median interval
};
