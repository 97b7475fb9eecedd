#include "reference_lagrange.hpp"

#include <cmath>

#include "walked_window.hpp"

bool ReferenceLagrange::reuses(std::int32_t n, const double x[], std::int32_t order, std::int32_t derivflag,
                               double xq) const {
  return derivflag == 0 && n_save > 0 && order + 1 == n_save && xq == x_save &&
         static_cast<std::int64_t>(i1_save) + n_save <= n && x[0] == x0_save;
}

int ReferenceLagrange::status(std::int32_t n, const double x[], std::int32_t order, double xq) {
  if (!std::isfinite(xq)) return -1;
  if (order < 0 || order > 19 || n < 1) return 2;
  if (x[0] > xq) return -1;
  if (xq > x[n - 1]) return 1;
  if (order >= n) return 2;
  return 0;
}

std::int32_t ReferenceLagrange::window(std::int32_t n, const double x[], std::int32_t order, double xq) {
  return walked_window(n, x, order, xq);
}

std::int32_t ReferenceLagrange::keep(std::int32_t n, const double x[], std::int32_t order, double xq) {
  const std::int32_t lo = window(n, x, order, xq);
  const std::int32_t np = order + 1;
  for (std::int32_t i = 0; i < np; ++i) {
    double df = 1.0;
    for (std::int32_t j = 0; j < np; ++j) {
      if (j != i) df /= (x[lo + i] - x[lo + j]);
    }
    double wi = df;
    for (std::int32_t j = 0; j < np; ++j) {
      if (j != i) wi *= (xq - x[lo + j]);
    }
    w[i] = wi;
  }
  n_save = np;
  x_save = xq;
  x0_save = x[0];
  i1_save = lo;
  return lo;
}

int ReferenceLagrange::intlagrange(double* value, std::int32_t n, const double x[], const double y[],
                                   std::int32_t order, std::int32_t derivflag, double xq, double* deriv) {
  if (reuses(n, x, order, derivflag, xq)) {
    double sum = 0.0;
    for (std::int32_t i = 0; i < n_save; ++i) sum += w[i] * y[i1_save + i];
    *value = sum;
    return 0;
  }
  const int s = status(n, x, order, xq);
  if (s != 0) return s;
  const std::int32_t lo = keep(n, x, order, xq);
  const std::int32_t hi = lo + order;
  double sum = 0.0;
  for (std::int32_t i = 0; i <= order; ++i) sum += w[i] * y[lo + i];
  *value = sum;
  if (derivflag == 1) {
    double d = 0.0;
    for (std::int32_t i = lo; i <= hi; ++i) {
      for (std::int32_t j = lo; j <= hi; ++j) {
        if (j == i) continue;
        double term = y[i] / (x[i] - x[j]);
        for (std::int32_t m = lo; m <= hi; ++m) {
          if (m != i && m != j) term *= (xq - x[m]) / (x[i] - x[m]);
        }
        d += term;
      }
    }
    *deriv = d;
  }
  return 0;
}
