// The Lagrange window choice written as a plain walk, the oracle against
// which the tool's searching lagrange_window is checked (by the numerics
// tests and by the numerics fuzz target): estimate the interval from the
// table's mean spacing, step one record at a time until
// x[k] <= xq <= x[k+1], then centre the window of order + 1 points on it and
// clamp it to the table.
#pragma once

#include <cmath>
#include <cstdint>

// The first index of the window of order + 1 points for xq in the strictly
// increasing x[0..n-1]. Needs n >= 2 and x[0] <= xq <= x[n-1].
inline std::int32_t walked_window(std::int32_t n, const double x[], std::int32_t order, double xq) {
  const std::int32_t np = order + 1;
  if (np >= n) return 0;
  const double e = (n - 1) * (xq - x[0]) / (x[n - 1] - x[0]);
  std::int64_t k;
  if (std::isnan(e) || e < 0.0) {
    k = 0;
  } else if (e >= n - 1) {
    k = n - 2;
  } else {
    k = static_cast<std::int64_t>(std::floor(e));
  }
  double frac;
  if (x[k] > xq) {
    while (x[k] > xq) --k;
    frac = (xq - x[k]) / (x[k + 1] - x[k]);
  } else if (xq > x[k + 1]) {
    while (x[k + 1] < xq) ++k;
    frac = (xq - x[k]) / (x[k + 1] - x[k]);
  } else {
    frac = e - k;
  }
  std::int64_t lo;
  std::int64_t hi;
  if (np % 2 == 0) {
    lo = k - np / 2 + 1;
    hi = k + np / 2;
  } else {
    lo = k - order / 2;
    hi = k + order / 2;
    if (frac >= 0.5) {
      ++lo;
      ++hi;
    }
  }
  if (lo < 0) return 0;
  return hi < n ? static_cast<std::int32_t>(lo) : n - np;
}
