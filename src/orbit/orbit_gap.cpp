/*
 * Sets the longest allowed interval once per table from the median, then answers each epoch by
 * scanning the intervals of its interpolation window.
 */
#include "orbit/orbit_gap.hpp"

#include <algorithm>
#include <vector>

#include "numerics/lagrange_window.hpp"

double median_interval(const double torb[], std::int32_t n) {
  std::vector<double> intervals(static_cast<std::size_t>(n - 1));
  for (std::int32_t i = 0; i + 1 < n; ++i) intervals[i] = torb[i + 1] - torb[i];
  // Partial sorts: the upper middle one in place, everything below it no larger.
  const auto middle = intervals.begin() + intervals.size() / 2;
  std::nth_element(intervals.begin(), middle, intervals.end());
  if (intervals.size() % 2 == 1) return *middle;
  // Intervals 10, 30, 10, 20 give *middle = 20 and below = 10, so the median is 15.
  const double below = *std::max_element(intervals.begin(), middle);
  return (below + *middle) / 2.0;
}

OrbitGapCheck::OrbitGapCheck(const double torb[], std::int32_t n) : torb_(torb), n_(n) {
  if (n_ > kOrbitOrder) longest_interval_ = kGapFactor * median_interval(torb_, n_);
}

bool OrbitGapCheck::spans_gap(double t) const {
  if (n_ <= kOrbitOrder) return false;
  if (!(t >= torb_[0] && t <= torb_[n_ - 1])) return false;  // also NaN; infinities lie outside
  const std::int32_t lo = lagrange_window(n_, torb_, kOrbitOrder, t);
  for (std::int32_t i = lo; i < lo + kOrbitOrder; ++i) {
    // With a median of 10 s the limit is 20 s: an interval of 20 passes, one of 30 is a hole.
    if (torb_[i + 1] - torb_[i] > longest_interval_) return true;
  }
  return false;
}
