/*
 * Finds holes in an orbit by comparing the intervals of an interpolation window with a limit
 * derived from the median interval. The constructors compute that limit once; spans_gap then tests
 * one epoch at a time against it and against the segment boundaries.
 */
#include "orbit/orbit_gap.hpp"

#include <algorithm>
#include <vector>

#include "numerics/lagrange_window.hpp"

namespace {

// The median of `intervals` (not empty), reordered.
double median_of(std::vector<double>& intervals) {
  // Partial sorts: the upper middle one in place, everything below it no larger.
  const auto middle = intervals.begin() + intervals.size() / 2;
  std::nth_element(intervals.begin(), middle, intervals.end());
  if (intervals.size() % 2 == 1) return *middle;
  // Intervals 10, 10, 20, 30 have *middle 20 and below 10, giving 15.
  const double below = *std::max_element(intervals.begin(), middle);
  return (below + *middle) / 2.0;
}

}  // namespace

double median_interval(const double torb[], std::int32_t n) {
  std::vector<double> intervals(static_cast<std::size_t>(n - 1));
  for (std::int32_t i = 0; i + 1 < n; ++i) intervals[i] = torb[i + 1] - torb[i];
  return median_of(intervals);
}

double median_interval(const OrbitView& orbit) {
  std::vector<double> intervals;
  intervals.reserve(static_cast<std::size_t>(orbit.n > 0 ? orbit.n - 1 : 0));
  // One forward pass: the starts must ascend and leave out record 0, since i + 1 begins at 1 and
  // an unmatched start would stall the pass.
  const std::int32_t* next_start = orbit.segment_starts;
  const std::int32_t* const end = orbit.segment_starts + orbit.segments;
  for (std::int32_t i = 0; i + 1 < orbit.n; ++i) {
    if (next_start != end && *next_start == i + 1) {
      ++next_start;  // the interval across a boundary is no interval of the orbit
      continue;
    }
    intervals.push_back(orbit.t[i + 1] - orbit.t[i]);
  }
  return intervals.empty() ? 0.0 : median_of(intervals);
}

OrbitGapCheck::OrbitGapCheck(const double torb[], std::int32_t n) : orbit_{torb, nullptr, nullptr, nullptr, n} {
  // With kOrbitOrder records or fewer the limit stays 0, unused because spans_gap returns first.
  if (n > kOrbitOrder) longest_interval_ = kGapFactor * median_interval(torb, n);
}

OrbitGapCheck::OrbitGapCheck(const OrbitView& orbit) : orbit_(orbit) {
  if (orbit.n > kOrbitOrder) longest_interval_ = kGapFactor * median_interval(orbit);
}

bool OrbitGapCheck::spans_gap(double t) const {
  const double* const torb = orbit_.t;
  const std::int32_t n = orbit_.n;
  if (n <= kOrbitOrder) return false;
  if (!(t >= torb[0] && t <= torb[n - 1])) return false;  // also NaN; infinities lie outside
  const std::int32_t lo = lagrange_window(n, torb, kOrbitOrder, t);
  if (crosses_segment_boundary(orbit_, lo, lo + kOrbitOrder)) return true;
  for (std::int32_t i = lo; i < lo + kOrbitOrder; ++i) {
    // Strictly longer: with a median of 10 s, 20 s passes and 30 s is a hole.
    if (torb[i + 1] - torb[i] > longest_interval_) return true;
  }
  return false;
}
