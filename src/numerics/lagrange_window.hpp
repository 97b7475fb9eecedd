// Choice of the samples a Lagrange interpolation uses.
#pragma once

#include <cstdint>

// Returns the index of the first of the order+1 consecutive samples that an
// interpolation of order `order` at `xq` uses: the interval x[k] <= xq <=
// x[k+1] that holds xq, a window centred on it, clamped to the table.
// Requires n >= 2, 0 <= order < n, x strictly increasing, xq finite and
// x[0] <= xq <= x[n-1]. intlagrange uses exactly this window.
std::int32_t lagrange_window(std::int32_t n, const double x[], std::int32_t order, double xq);
