// Window selection of the Lagrange interpolation: interval estimate,
// bracketing interval, centred window, clamping.
#include "lagrange_window.hpp"

namespace {

// Where the previous search ended. Successive queries of a report lie in the
// same or the next interval, so a search that starts there ends at once
// where holes in the table spoil the even-spacing estimate. Only a starting
// point: the result never depends on it. One per thread: threads that
// compare slices of epochs side by side each follow their own.
thread_local std::int64_t last_found = 0;

// The last j in [0, n-1] with x[j] <= xq, for x[0] <= xq on a strictly
// increasing table, found by galloping from `hint` and then bisecting.
// Keeps x[below] <= xq < x[above] (above = n standing for beyond the table),
// so on any table the result lies in [0, n-1].
std::int64_t last_not_above(const double x[], std::int64_t n, double xq, std::int64_t hint) {
  std::int64_t below;
  std::int64_t above;
  if (x[hint] <= xq) {
    below = hint;
    std::int64_t step = 1;
    above = below + step;
    while (above < n && x[above] <= xq) {
      below = above;
      step *= 2;
      above = below + step;
    }
    if (above > n) above = n;
  } else {
    above = hint;
    std::int64_t step = 1;
    below = above - step < 0 ? 0 : above - step;
    while (below > 0 && x[below] > xq) {
      above = below;
      step *= 2;
      below = above - step < 0 ? 0 : above - step;
    }
  }
  while (above - below > 1) {
    const std::int64_t mid = below + (above - below) / 2;
    if (x[mid] <= xq) {
      below = mid;
    } else {
      above = mid;
    }
  }
  return below;
}

// Where to start the search: the previous search's end, or the interval
// after it, when xq lies there (successive epochs of a report); else the
// even-spacing estimate k (queries in no particular order).
std::int64_t nearest_start(const double x[], std::int64_t n, double xq, std::int64_t k) {
  for (std::int64_t h = last_found; h <= last_found + 1 && h < n - 1; ++h) {
    if (x[h] <= xq && xq < x[h + 1]) return h;
  }
  return k;
}

}  // namespace

std::int32_t lagrange_window(std::int32_t n32, const double x[], std::int32_t order32, double xq) {
  // 64-bit indices: k + np/2 and friends cannot overflow for any n.
  const std::int64_t n = n32;
  const std::int64_t order = order32;
  const std::int64_t np = order + 1;
  if (np >= n) {
    return 0;  // the whole table is the only window (n == 1 has no interval to bracket)
  }

  // Interval estimate for evenly spaced samples, multiplied before dividing.
  // Huge abscissae can overflow it to infinity or NaN, which a float-to-int
  // conversion must never see.
  const double e = static_cast<double>(n - 1) * (xq - x[0]) / (x[n - 1] - x[0]);
  std::int64_t k;
  if (!(e >= 0.0)) {  // NaN or negative
    k = 0;
  } else if (e >= static_cast<double>(n - 1)) {  // also an estimate of exactly n-1: the last interval
    k = n - 2;
  } else {
    k = static_cast<std::int64_t>(e);  // truncation is the floor of 0 <= e < n-1
  }

  // Bracketing interval x[k] <= xq <= x[k+1]; frac is where xq lies in it,
  // needed only to centre an odd number of points.
  // Bracketing interval x[k] <= xq <= x[k+1], as a record-by-record walk
  // from the estimate would find it: walking down stops on the last sample
  // not above xq; walking up stops on the first interval whose upper end is
  // not below xq, so a sample equal to xq is x[k] after a walk down and
  // x[k+1] after a walk up. frac is where xq lies in the interval, needed
  // only to centre an odd number of points.
  double frac;
  if (x[k] > xq || xq > x[k + 1]) {
    const bool down = x[k] > xq;
    const std::int64_t j = last_not_above(x, n, xq, nearest_start(x, n, xq, k));
    last_found = j;
    k = down || x[j] < xq ? j : j - 1;
    if (k > n - 2) k = n - 2;  // only on a table that is not increasing
    if (k < 0) k = 0;
    frac = (xq - x[k]) / (x[k + 1] - x[k]);
  } else {
    frac = e - static_cast<double>(k);  // the unrounded estimate, not the position in the interval
  }

  std::int64_t lo;
  std::int64_t hi;
  if (np % 2 == 0) {  // odd order: the bracketing interval in the middle
    lo = k - np / 2 + 1;
    hi = k + np / 2;
  } else {  // even order: centred on the nearer end of the interval
    lo = k - order / 2;
    hi = k + order / 2;
    if (frac >= 0.5) {
      ++lo;
      ++hi;
    }
  }

  // Clamp to the table.
  if (lo < 0) {
    return 0;
  }
  if (hi < n) {
    return static_cast<std::int32_t>(lo);
  }
  return static_cast<std::int32_t>(n - np);
}
