// The orbit state at one epoch: 8-point Lagrange interpolation of X, Y, Z
// and conversion of the position to geodetic coordinates.
//
// X, Y and Z share their abscissae and epoch, hence their window and their
// basis weights: these are computed once with intlagrange's own operations,
// so each coordinate's value is bit-identical to an intlagrange call, and the
// kept interpolation state ends as three such calls leave it. The velocity
// uses an O(np^2) form of the derivative, which agrees with intlagrange's
// O(np^3) one to 6e-13 of the speed on orbit tables.
#include "interporb.hpp"

#include <cstdio>

#include "intlagrange.hpp"
#include "io/diagnostics.hpp"
#include "lagrange_window.hpp"
#include "xyz2gd.hpp"

namespace {

constexpr std::int32_t kOrbitPoints = kOrbitOrder + 1;

// The sum of w[i] v[i] over the kOrbitPoints samples v: the interpolated
// value with the value weights, the rate with the derivative weights.
double weighted_sum(const double w[], const double v[]) {
  double sum = 0.0;
  for (std::int32_t i = 0; i < kOrbitPoints; ++i) {
    sum += w[i] * v[i];  // intlagrange's order: from 0, ascending i
  }
  return sum;
}

// Derivative weights: dw[i] = df[i] * d/dt prod_{j != i}(t - r_j) for the
// window's epochs r, the product and its derivative carried together
// (p' <- p' d + p, p <- p d), which stays finite when t equals a sample. j
// runs outside, fully unrolled, so that the eight chains advance side by side.
void derivative_weights(double dw[], const double df[], const double r[], double t) {
  double p[kOrbitPoints];
  double dp[kOrbitPoints];
  for (std::int32_t i = 0; i < kOrbitPoints; ++i) {
    p[i] = 1.0;
    dp[i] = 0.0;
  }
#pragma GCC unroll 8
  for (std::int32_t j = 0; j < kOrbitPoints; ++j) {
    const double d = t - r[j];
#pragma GCC unroll 8
    for (std::int32_t i = 0; i < kOrbitPoints; ++i) {
      if (i != j) {
        dp[i] = dp[i] * d + p[i];
        p[i] = p[i] * d;
      }
    }
  }
  for (std::int32_t i = 0; i < kOrbitPoints; ++i) {
    dw[i] = df[i] * dp[i];
  }
}

}  // namespace

int interpolate_state(double xyz[3], double vel[3], const OrbitView& orbit, double t) {
  const double* const torb = orbit.t;
  const std::int32_t n = orbit.n;
  for (int c = 0; c < 3; ++c) xyz[c] = 0.0;
  // The status depends on the abscissae and the epoch only, so the X call
  // decides for all three coordinates.
  if (lagrange_status(n, torb, kOrbitOrder, t) != kLagrangeOk) return 1;

  const std::int32_t lo = lagrange_window(n, torb, kOrbitOrder, t);
  // A polynomial through records of two segments joins two orbits (and may
  // meet one epoch twice, the boundary's): the caller's gap check keeps such
  // epochs away, and this refuses any that reaches here.
  if (crosses_segment_boundary(orbit, lo, lo + kOrbitOrder)) {
    write_diagnosticf("interporb: Orbit segment boundary within the interpolation window: t = %f\n", t);
    return 1;
  }
  const LagrangeWeights& weights = lagrange_keep_weights(torb, lo, kOrbitOrder, t);

  const double* const coordinates[3] = {orbit.x, orbit.y, orbit.z};
  for (int c = 0; c < 3; ++c) {
    xyz[c] = weighted_sum(weights.w, coordinates[c] + lo);
  }
  if (vel != nullptr) {
    double dw[kOrbitPoints];
    derivative_weights(dw, weights.df, torb + lo, t);
    for (int c = 0; c < 3; ++c) {
      vel[c] = weighted_sum(dw, coordinates[c] + lo);
    }
  }
  return 0;
}

int interporb(double xyz[3], double llh[3], double vel[3], const OrbitView& orbit, double t,
              const Ellipsoid& ellipsoid) {
  for (int c = 0; c < 3; ++c) llh[c] = 0.0;
  if (interpolate_state(xyz, vel, orbit, t) != 0) {
    write_diagnosticf("interporb: Error interpolating orbit: t = %f\n", t);
    return 1;
  }
  if (xyz2gd(&llh[0], &llh[1], &llh[2], xyz[0], xyz[1], xyz[2], ellipsoid) != 0) {
    write_diagnostic("interporb: Error converting to llh\n");
    return 1;
  }
  return 0;
}
