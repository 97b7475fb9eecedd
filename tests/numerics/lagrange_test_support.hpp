// Support for the interpolation tests: abscissa tables with even, jittered,
// gapped and irregular spacings, the query points that matter for window
// selection, the value formed point by point, and a probe of the kept weights.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "numerics/intlagrange.hpp"
#include "numerics/lagrange_window.hpp"

namespace numerics_test {

// Strictly increasing abscissae of one of four kinds, chosen by `kind`:
//  0 even 10 s steps from a large GPS-like offset,
//  1 10 s steps jittered by up to +-3 s,
//  2 10 s steps with one or two long holes (hours) cut out,
//  3 irregular steps between 1e-3 and 100 (widely uneven).
inline std::vector<double> make_abscissae(int kind, std::int32_t n, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> x(static_cast<std::size_t>(n));
  double t = 5.0e8 + 10.0 * unit(rng);
  const std::int32_t hole_at = n > 2 ? 1 + static_cast<std::int32_t>(unit(rng) * (n - 2)) : n;
  const std::int32_t second_hole_at = n > 2 ? 1 + static_cast<std::int32_t>(unit(rng) * (n - 2)) : n;
  for (std::int32_t i = 0; i < n; ++i) {
    x[static_cast<std::size_t>(i)] = t;
    switch (kind) {
      case 0: t += 10.0; break;
      case 1: t += 10.0 + 6.0 * (unit(rng) - 0.5); break;
      case 2: t += (i + 1 == hole_at || i + 1 == second_hole_at) ? 7200.0 + 3600.0 * unit(rng) : 10.0; break;
      default: t += 1e-3 + 100.0 * unit(rng) * unit(rng) * unit(rng); break;
    }
  }
  return x;
}

// Query points over [x[0], x[n-1]]: every sample itself, points just beside
// samples, midpoints, and uniformly random points.
inline std::vector<double> make_queries(const std::vector<double>& x, std::mt19937_64& rng, int random_count) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> q;
  for (std::size_t i = 0; i < x.size(); ++i) {
    q.push_back(x[i]);
    if (i + 1 < x.size()) {
      q.push_back(0.5 * (x[i] + x[i + 1]));
      q.push_back(std::nextafter(x[i], x[i + 1]));
      q.push_back(std::nextafter(x[i + 1], x[i]));
    }
  }
  for (int r = 0; r < random_count; ++r) {
    q.push_back(x.front() + (x.back() - x.front()) * unit(rng));
  }
  for (double& v : q) {
    v = v < x.front() ? x.front() : (v > x.back() ? x.back() : v);
  }
  return q;
}

// n values drawn uniformly from +-7e6 (orbit-sized coordinates).
inline std::vector<double> random_values(std::size_t n, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> dist(-7.0e6, 7.0e6);
  std::vector<double> y(n);
  for (double& v : y) {
    v = dist(rng);
  }
  return y;
}

// The interpolated value written with the point index outside and the factor
// index inside, each weight formed by successive division then
// multiplication, summed from 0 in ascending point order.
inline double value_point_by_point(std::int32_t n, const double x[], const double y[], std::int32_t order,
                                   double xq) {
  const std::int32_t lo = lagrange_window(n, x, order, xq);
  double value = 0.0;
  for (std::int32_t i = 0; i <= order; ++i) {
    double df = 1.0;
    for (std::int32_t j = 0; j <= order; ++j) {
      if (j != i) {
        df /= x[lo + i] - x[lo + j];
      }
    }
    double w = df;
    for (std::int32_t j = 0; j <= order; ++j) {
      if (j != i) {
        w *= xq - x[lo + j];
      }
    }
    value += w * y[lo + i];
  }
  return value;
}

// Whether the kept interpolation state holds the weights of (x, order, xq):
// calls intlagrange with derivflag 0 on abscissae that share only x[0] with
// `x` (the others moved by +1e3), which the reuse key cannot tell apart, so
// the result is the point-by-point value on `x` exactly when the kept order,
// epoch, x[0], window and weights are those of (x, order, xq).
inline bool kept_weights_are(const std::vector<double>& x, std::int32_t order, double xq) {
  std::vector<double> moved = x;
  for (std::size_t i = 1; i < moved.size(); ++i) {
    moved[i] += 1e3;
  }
  std::mt19937_64 rng(7);
  const std::vector<double> y = random_values(x.size(), rng);
  double reused = 0.0;
  const auto n = static_cast<std::int32_t>(x.size());
  if (intlagrange(&reused, n, moved.data(), y.data(), order, 0, xq, nullptr) != kLagrangeOk) {
    return false;
  }
  return reused == value_point_by_point(n, x.data(), y.data(), order, xq);
}

}  // namespace numerics_test
