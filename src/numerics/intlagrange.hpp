// Lagrange interpolation of a tabulated function.
#pragma once

#include <cstdint>

// Status values of intlagrange.
inline constexpr int kLagrangeOk = 0;
inline constexpr int kLagrangeBelow = -1;     // xq below x[0], or not finite
inline constexpr int kLagrangeAbove = 1;      // xq above x[n-1]
inline constexpr int kLagrangeTooFew = 2;     // order >= n, or order outside 0..kLagrangeMaxOrder

// Largest supported order: the kept weights hold kLagrangeMaxOrder + 1 points.
inline constexpr std::int32_t kLagrangeMaxOrder = 19;

// Evaluates at `xq` the Lagrange polynomial of degree `order` through the
// order+1 consecutive samples (x[i], y[i]) around xq, and optionally its
// first derivative.
//
// value: out, the interpolated value (unit of y).
// n: number of samples; x: the n abscissae, strictly increasing; y: the n ordinates.
// order: polynomial order, 0..kLagrangeMaxOrder.
// derivflag: 1 also computes `deriv` (unit of y per unit of x); any non-zero
//   value disables the reuse of kept weights.
// xq: query abscissa.
// Returns kLagrangeOk, or kLagrangeBelow / kLagrangeAbove / kLagrangeTooFew;
// on a failure `value`, `deriv` and the kept weights are left as they were.
//
// The basis weights of the last full computation are kept process-wide: a
// call with derivflag 0, the same order, the same xq and the same x[0] reuses
// them for its own y without any other test. Not re-entrant.
int intlagrange(double* value, std::int32_t n, const double x[], const double y[], std::int32_t order,
                std::int32_t derivflag, double xq, double* deriv);
