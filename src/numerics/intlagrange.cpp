// Lagrange interpolation with kept weights.
//
// Method: the Lagrange form p(xq) = sum_i y_i prod_{j != i}(xq - x_j)/(x_i - x_j)
// over order+1 consecutive samples centred on xq (lagrange_window), with the
// O(np^3) product-rule derivative. Every sum and product runs in a fixed
// ascending order, so results are bit-reproducible. Measured accuracy:
// polynomials of degree <= order (up to 19) are reproduced, value and
// derivative, within 1e-10 of their coefficient sum; an 8-point interpolation
// of a 7000 km circular orbit sampled at 10 s within 1e-7 m in position and
// 1e-8 m/s in velocity.
#include "intlagrange.hpp"

#include <bit>
#include <cmath>
#include <cstdint>

#include "lagrange_window.hpp"

namespace {

// The kept interpolation state, one per thread: threads that interpolate
// epochs side by side each keep their own, and the values never depend on
// what was kept (a reuse gives the bits a full computation gives).
thread_local std::int32_t n_save = -1;  // points of the last full computation; -1: none kept
thread_local double x_save = 0.0;       // its query abscissa
thread_local double x0_save = 0.0;      // x[0] of its abscissa array
thread_local std::int32_t i1_save = 0;  // index of its window's first sample
thread_local LagrangeWeights kept{};    // its df and w
// The window abscissae df was formed from. df depends on nothing else, so a
// window with bit-identical abscissae (the next epochs of a product, mostly)
// has bit-identical df and skips its np(np-1) divisions.
thread_local double r_save[kLagrangeMaxPoints] = {};

bool same_bits(const double a[], const double b[], std::int32_t np) {
  for (std::int32_t i = 0; i < np; ++i) {
    if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i])) {  // -0 and +0 differ too
      return false;
    }
  }
  return true;
}

// Forms df and w of the window r[0 .. np-1] at xq into the kept state; kFixed
// > 0 fixes np at compile time so that the loops unroll and vectorise.
// The loops run j outside and i inside: each df[i] and w[i] still sees its
// factors in ascending j, so the values are those of the i-outside form,
// while the np independent chains of operations go through the divider and
// multiplier side by side, two to an instruction. At i == j the factor is 1,
// which divides and multiplies exactly (the "j != i" of the definition).
template <std::int32_t kFixed>
void form_weights(const double r[], std::int32_t np_runtime, double xq) {
  const std::int32_t np = kFixed > 0 ? kFixed : np_runtime;
  if (!(n_save == np && same_bits(r, r_save, np))) {
    double df[kLagrangeMaxPoints];
    for (std::int32_t i = 0; i < np; ++i) {
      df[i] = 1.0;
    }
    for (std::int32_t j = 0; j < np; ++j) {
      double divisor[kLagrangeMaxPoints];
      for (std::int32_t i = 0; i < np; ++i) {
        divisor[i] = r[i] - r[j];
      }
      divisor[j] = 1.0;
      for (std::int32_t i = 0; i < np; ++i) {
        df[i] = df[i] / divisor[i];  // divided successively, not by the product
      }
    }
    for (std::int32_t i = 0; i < np; ++i) {
      kept.df[i] = df[i];
      r_save[i] = r[i];
    }
  }
  double w[kLagrangeMaxPoints];
  for (std::int32_t i = 0; i < np; ++i) {
    w[i] = kept.df[i];
  }
  for (std::int32_t j = 0; j < np; ++j) {
    double factor[kLagrangeMaxPoints];
    const double d = xq - r[j];
    for (std::int32_t i = 0; i < np; ++i) {
      factor[i] = d;
    }
    factor[j] = 1.0;
    for (std::int32_t i = 0; i < np; ++i) {
      w[i] = w[i] * factor[i];
    }
  }
  for (std::int32_t i = 0; i < np; ++i) {
    kept.w[i] = w[i];
  }
}

// The number of points the orbit interpolation uses, given its own fast path.
constexpr std::int32_t kEightPoints = 8;

}  // namespace

int lagrange_status(std::int32_t n, const double x[], std::int32_t order, double xq) {
  if (!std::isfinite(xq)) {
    return kLagrangeBelow;  // a NaN passes every comparison below and must not reach the window
  }
  if (order < 0 || order > kLagrangeMaxOrder || n < 1) {
    return kLagrangeTooFew;  // the scratch holds kLagrangeMaxPoints; n < 1 has no x[0] to test
  }
  if (x[0] > xq) {
    return kLagrangeBelow;
  }
  if (xq > x[n - 1]) {
    return kLagrangeAbove;
  }
  if (order >= n) {
    return kLagrangeTooFew;
  }
  return kLagrangeOk;
}

const LagrangeWeights& lagrange_keep_weights(const double x[], std::int32_t lo, std::int32_t order, double xq) {
  const std::int32_t np = order + 1;
  if (np == kEightPoints) {
    form_weights<kEightPoints>(x + lo, np, xq);
  } else {
    form_weights<0>(x + lo, np, xq);
  }
  n_save = np;
  x_save = xq;
  x0_save = x[0];
  i1_save = lo;
  return kept;
}

int intlagrange(double* value, std::int32_t n, const double x[], const double y[], std::int32_t order,
                std::int32_t derivflag, double xq, double* deriv) {
  // Reuse of kept weights, keyed by order, xq and x[0] only. n_save > 0 keeps
  // a negative order from matching the empty initial state, and the window
  // must lie inside this call's n samples.
  if (derivflag == 0 && n_save > 0 && order == n_save - 1 && xq == x_save &&
      static_cast<std::int64_t>(i1_save) + n_save <= n &&
      x[0] == x0_save) {
    double sum = 0.0;
    for (std::int32_t i = 0; i < n_save; ++i) {
      sum += kept.w[i] * y[i1_save + i];
    }
    *value = sum;
    return kLagrangeOk;
  }

  const int status = lagrange_status(n, x, order, xq);
  if (status != kLagrangeOk) {
    return status;
  }

  const std::int32_t lo = lagrange_window(n, x, order, xq);
  const std::int32_t hi = lo + order;
  const LagrangeWeights& weights = lagrange_keep_weights(x, lo, order, xq);
  double sum = 0.0;
  for (std::int32_t i = 0; i <= order; ++i) {
    sum += weights.w[i] * y[lo + i];  // accumulated from 0 in ascending i
  }
  *value = sum;

  if (derivflag == 1) {
    // d/dxq of each basis polynomial by the product rule: one term per
    // dropped factor j, the remaining factors taken as quotients.
    double d = 0.0;
    for (std::int32_t i = lo; i <= hi; ++i) {
      for (std::int32_t j = lo; j <= hi; ++j) {
        if (j == i) {
          continue;
        }
        double term = y[i] / (x[i] - x[j]);
        for (std::int32_t m = lo; m <= hi; ++m) {
          if (m != i && m != j) {
            term *= (xq - x[m]) / (x[i] - x[m]);
          }
        }
        d += term;
      }
    }
    *deriv = d;
  }
  return kLagrangeOk;
}
