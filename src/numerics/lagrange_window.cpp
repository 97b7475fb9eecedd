// Window selection of the Lagrange interpolation: interval estimate,
// bracketing interval, centred window, clamping.
#include "lagrange_window.hpp"

namespace {

// Largest k < k0 with x[k] <= xq, given x[k0] > xq and x[0] <= xq: the index
// at which a walk down from k0 stops. Galloping then bisection keep the
// invariant x[below] <= xq < x[above], so on a strictly increasing table the
// result is the walk's, and on any table it is an in-range interval start.
std::int64_t search_down(const double x[], std::int64_t k0, double xq) {
  std::int64_t above = k0;
  std::int64_t step = 1;
  std::int64_t below = above - step < 0 ? 0 : above - step;
  while (below > 0 && x[below] > xq) {
    above = below;
    step *= 2;
    below = above - step < 0 ? 0 : above - step;
  }
  while (above - below > 1) {
    const std::int64_t mid = below + (above - below) / 2;
    if (x[mid] <= xq) {  // a sample equal to xq stays below: the downward walk stops on it
      below = mid;
    } else {
      above = mid;
    }
  }
  return below;
}

// Smallest k > k0 with x[k+1] >= xq, given x[k0+1] < xq and x[n-1] >= xq:
// the index at which a walk up from k0 stops. Invariant x[below] < xq <= x[above].
std::int64_t search_up(const double x[], std::int64_t n, std::int64_t k0, double xq) {
  std::int64_t below = k0 + 1;
  std::int64_t step = 1;
  std::int64_t above = below + step > n - 1 ? n - 1 : below + step;
  while (above < n - 1 && x[above] < xq) {
    below = above;
    step *= 2;
    above = below + step > n - 1 ? n - 1 : below + step;
  }
  while (above - below > 1) {
    const std::int64_t mid = below + (above - below) / 2;
    if (x[mid] >= xq) {  // a sample equal to xq goes above: the upward walk stops with it as x[k+1]
      above = mid;
    } else {
      below = mid;
    }
  }
  return above - 1;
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
  double frac;
  if (x[k] > xq) {
    k = search_down(x, k, xq);
    frac = (xq - x[k]) / (x[k + 1] - x[k]);
  } else if (xq > x[k + 1]) {
    k = search_up(x, n, k, xq);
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
