// Lagrange interpolation of a tabulated function.
#pragma once

#include <cstdint>

// Status values of intlagrange.
inline constexpr int kLagrangeOk = 0;
inline constexpr int kLagrangeBelow = -1;     // xq below x[0], or not finite
inline constexpr int kLagrangeAbove = 1;      // xq above x[n-1]
inline constexpr int kLagrangeTooFew = 2;     // order >= n, n < 1, or order outside 0..kLagrangeMaxOrder

// Largest supported order: the kept weights hold kLagrangeMaxOrder + 1 points.
inline constexpr std::int32_t kLagrangeMaxOrder = 19;
inline constexpr std::int32_t kLagrangeMaxPoints = kLagrangeMaxOrder + 1;

// Evaluates at `xq` the Lagrange polynomial of degree `order` through the
// order+1 consecutive samples (x[i], y[i]) around xq (the window of
// lagrange_window), and optionally its first derivative.
//
// value: out, the interpolated value (unit of y).
// n: number of samples; x: the n abscissae, strictly increasing; y: the n ordinates.
// order: polynomial order, 0..kLagrangeMaxOrder.
// derivflag: 1 also computes `deriv` (unit of y per unit of x); any non-zero
//   value disables the reuse of kept weights.
// xq: query abscissa.
// Returns kLagrangeOk, or kLagrangeBelow / kLagrangeAbove / kLagrangeTooFew;
// on a failure `value`, `deriv` and the kept weights are left as they were.
// No input (any n, order, NaN or infinite xq, huge abscissae) makes it read
// outside x[0..n-1] and y[0..n-1].
//
// The basis weights of the last full computation are kept per thread: a
// call with derivflag 0, the same order, the same xq and the same x[0] reuses
// them for its own y without any other test (beyond the window lying inside
// the n samples). Not re-entrant within a thread.
int intlagrange(double* value, std::int32_t n, const double x[], const double y[], std::int32_t order,
                std::int32_t derivflag, double xq, double* deriv);

// The status intlagrange's full computation returns for these arguments,
// without computing anything: kLagrangeBelow for a non-finite xq, then
// kLagrangeTooFew for an order outside 0..kLagrangeMaxOrder or n < 1, then
// kLagrangeBelow if x[0] > xq, kLagrangeAbove if xq > x[n-1], kLagrangeTooFew
// if order >= n, else kLagrangeOk.
int lagrange_status(std::int32_t n, const double x[], std::int32_t order, double xq);

// The weights of one window, as intlagrange keeps them: for each window point
// i, df[i] = 1 / prod_{j != i}(r_i - r_j) and w[i] = df[i] prod_{j != i}(xq - r_j),
// the Lagrange basis value at xq (r_i = x[lo + i]).
struct LagrangeWeights {
  double df[kLagrangeMaxPoints];
  double w[kLagrangeMaxPoints];
};

// For interpolators that share one window among several ordinate arrays:
// computes the weights of the window x[lo] ... x[lo+order] at xq with exactly
// the operations of intlagrange's full path (so sum_i w[i] y[lo+i] accumulated
// from 0 in ascending i is bit-identical to intlagrange's value), and leaves
// the kept state as such a call leaves it (order+1 points, xq, x[0], lo).
// Requires a successful lagrange_status and lo = lagrange_window(n, x, order, xq).
// The returned weights live in the kept state: valid until the next full
// interpolation.
const LagrangeWeights& lagrange_keep_weights(const double x[], std::int32_t lo, std::int32_t order, double xq);
