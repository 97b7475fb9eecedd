// Choice of the samples a Lagrange interpolation uses.
#pragma once

#include <cstdint>

// Returns the index lo of the first of the order+1 consecutive samples
// x[lo] ... x[lo+order] that an interpolation of order `order` at `xq` uses.
//
// The choice, made in one place so that every user picks the same samples:
//  1. interval estimate assuming even spacing, e = (n-1)(xq-x[0])/(x[n-1]-x[0]),
//     k = floor(e); a NaN or negative e gives k = 0, e >= n-1 gives k = n-2;
//  2. the bracketing interval x[k] <= xq <= x[k+1]: when the estimate does
//     not bracket xq, the interval a record-by-record walk from k would reach
//     (a sample equal to xq becomes x[k] when walking down, x[k+1] when walking
//     up), found here by a galloping binary search in O(log distance);
//  3. a window centred on that interval (for an even order, centred on the
//     nearer end of it), clamped to the table 0 ... n-1.
//
// Requires 0 <= order < n, x strictly increasing, xq finite and
// x[0] <= xq <= x[n-1]. With those it returns 0 <= lo <= n-1-order and never
// reads outside x[0] ... x[n-1]; when order+1 == n (n == 1 included) it
// returns 0 at once. intlagrange uses exactly this window.
std::int32_t lagrange_window(std::int32_t n, const double x[], std::int32_t order, double xq);
