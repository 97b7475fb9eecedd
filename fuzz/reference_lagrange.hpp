// A plain model of the Lagrange interpolation for differential fuzzing: the
// interval walk, window, weights and derivative written step by step in the
// order the interpolation is defined (point index outside, factor index
// inside, record-by-record walks), with the guards of the real code: a
// non-finite query or an order outside 0..19 or n < 1 is refused, a NaN or
// out-of-range interval estimate is clamped, and kept weights are reused
// only when their window lies inside the call's samples.
//
// The real intlagrange and interporb must agree with it bit for bit on
// strictly increasing abscissae.
#pragma once

#include <cstdint>

struct ReferenceLagrange {
  // The kept state, as the real one.
  std::int32_t n_save = -1;
  double x_save = 0.0;
  double x0_save = 0.0;
  std::int32_t i1_save = 0;
  double w[20] = {};

  // Whether a call with these arguments takes the reuse path.
  bool reuses(std::int32_t n, const double x[], std::int32_t order, std::int32_t derivflag, double xq) const;

  // The model of intlagrange; x must be strictly increasing.
  int intlagrange(double* value, std::int32_t n, const double x[], const double y[], std::int32_t order,
                  std::int32_t derivflag, double xq, double* deriv);

  // The status of the full path.
  static int status(std::int32_t n, const double x[], std::int32_t order, double xq);

  // The first index of the window (record-by-record walk); requires status 0.
  static std::int32_t window(std::int32_t n, const double x[], std::int32_t order, double xq);

  // The full computation's weights into the kept state, as a successful call
  // leaves it; returns the window's first index.
  std::int32_t keep(std::int32_t n, const double x[], std::int32_t order, double xq);
};
