// Orbit state at one epoch: bit-identical positions to three intlagrange
// calls, the kept state they leave, the velocity's agreement, failure
// messages, and accuracy on analytic motions.
#include "numerics/interporb.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "earth/earth_rotation.hpp"
#include "lagrange_test_support.hpp"
#include "numerics/intlagrange.hpp"
#include "numerics/lagrange_window.hpp"
#include "numerics/xyz2gd.hpp"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;  // rad/deg
constexpr double kWgs84A = 6378137.0;  // m
constexpr double kWgs84F = 1.0 / 298.257223563;
constexpr double kUntouched = -12345.5;

struct Table {
  std::vector<double> t, x, y, z;
  std::int32_t n() const { return static_cast<std::int32_t>(t.size()); }
  // Its first n records as the interpolation reads them.
  OrbitView view(std::int32_t n) const { return {t.data(), x.data(), y.data(), z.data(), n}; }
};

struct State {
  int status = -7;
  double xyz[3] = {kUntouched, kUntouched, kUntouched};
  double llh[3] = {kUntouched, kUntouched, kUntouched};
  double vel[3] = {kUntouched, kUntouched, kUntouched};
};

State orbit_state(const Table& table, double t, double a = kWgs84A, double f = kWgs84F,
                  std::int32_t n = -1) {
  State s;
  s.status = interporb(s.xyz, s.llh, s.vel, table.view(n < 0 ? table.n() : n), t, Ellipsoid{a, f});
  return s;
}

// Inclined circular orbit of radius 7000 km seen from the rotating Earth:
// position (m) and velocity (m/s) at `elapsed` seconds from its start.
void circular_orbit(double elapsed, double p[3], double v[3]) {
  const double t = elapsed;
  const double radius = 7.0e6;                         // m
  const double mean_motion = 1.0780e-3;                // rad/s, about sqrt(GM / radius^3)
  const double earth_rate = kEarthRotationRadPerS;     // rad/s
  const double inclination = 98.0 * kRadiansPerDegree;
  const double u = mean_motion * t;
  // Inertial position and velocity in the orbit plane tilted about x.
  const double xi = radius * std::cos(u);
  const double yi = radius * std::sin(u) * std::cos(inclination);
  const double zi = radius * std::sin(u) * std::sin(inclination);
  const double vxi = -radius * mean_motion * std::sin(u);
  const double vyi = radius * mean_motion * std::cos(u) * std::cos(inclination);
  const double vzi = radius * mean_motion * std::cos(u) * std::sin(inclination);
  // Earth-fixed: rotate by -earth_rate t about z; the frame's turning adds
  // earth_rate * (y', -x') to the velocity.
  const double c = std::cos(earth_rate * t);
  const double s = std::sin(earth_rate * t);
  p[0] = xi * c + yi * s;
  p[1] = -xi * s + yi * c;
  p[2] = zi;
  v[0] = vxi * c + vyi * s + earth_rate * p[1];
  v[1] = -vxi * s + vyi * c - earth_rate * p[0];
  v[2] = vzi;
}

// The orbit sampled at `epochs`, started at the first of them. Elapsed time
// is exact (t - t0 of nearby doubles), so the analytic motion loses no digits
// to the size of GPS epochs.
Table circular_table(const std::vector<double>& epochs) {
  Table table;
  for (double t : epochs) {
    double p[3];
    double v[3];
    circular_orbit(t - epochs.front(), p, v);
    table.t.push_back(t);
    table.x.push_back(p[0]);
    table.y.push_back(p[1]);
    table.z.push_back(p[2]);
  }
  return table;
}

// Magnitude of the sum that forms the derivative at t from the window of
// 8 points starting at lo: sum_i |y_i L_i'(t)|, in long double. Rounding in
// any summation order is bounded by a few ulps of it.
double derivative_magnitude(const std::vector<double>& x, const std::vector<double>& y, std::int32_t lo, double t) {
  long double total = 0.0L;
  for (std::int32_t i = lo; i < lo + 8; ++i) {
    long double basis_slope = 0.0L;
    for (std::int32_t j = lo; j < lo + 8; ++j) {
      if (j == i) {
        continue;
      }
      long double term = 1.0L / (static_cast<long double>(x[i]) - x[j]);
      for (std::int32_t m = lo; m < lo + 8; ++m) {
        if (m != i && m != j) {
          term *= (static_cast<long double>(t) - x[m]) / (static_cast<long double>(x[i]) - x[m]);
        }
      }
      basis_slope += term;
    }
    total += std::fabs(y[i] * basis_slope);
  }
  return static_cast<double>(total);
}

// X, Y and Z share one window and one set of weights: each coordinate must
// come out bit for bit as intlagrange gives it, on even, jittered, gapped and
// irregular tables, at samples, beside samples and anywhere between, and the
// kept state must be the one the three calls leave, with or without the
// velocity. The O(n^2) velocity agrees with intlagrange's O(n^3) derivative.
TEST(Interporb, PositionBitIdenticalToThreeIntlagrangeCalls) {
  std::mt19937_64 rng(2718);
  double worst_velocity = 0.0;
  long compared = 0;
  for (int kind = 0; kind < 4; ++kind) {
    // Windows across a hole extrapolate to absurd positions, which the
    // ellipsoid iteration refuses by ending the process; a sphere takes any.
    const double f = kind == 2 ? 0.0 : kWgs84F;
    for (std::int32_t n : {8, 9, 16, 400}) {
      const std::vector<double> epochs = numerics_test::make_abscissae(kind, n, rng);
      Table table = circular_table(epochs);
      if (kind == 1) {  // arbitrary ordinates as well as smooth ones (kept moderate by the even-ish spacing)
        table.x = numerics_test::random_values(epochs.size(), rng);
        table.y = numerics_test::random_values(epochs.size(), rng);
        table.z = numerics_test::random_values(epochs.size(), rng);
      }
      for (double t : numerics_test::make_queries(epochs, rng, 300)) {
        const State s = orbit_state(table, t, kWgs84A, f);
        ASSERT_EQ(s.status, 0);
        // Without the velocity: the same bits of position and geodetic coordinates.
        double xyz[3];
        double llh[3];
        ASSERT_EQ(interporb(xyz, llh, nullptr, table.view(n), t, Ellipsoid{kWgs84A, f}),
                  0);
        for (int c = 0; c < 3; ++c) {
          ASSERT_EQ(xyz[c], s.xyz[c]);
          ASSERT_EQ(llh[c], s.llh[c]);
        }
        ASSERT_TRUE(numerics_test::kept_weights_are(table.t, 7, t));
        const std::vector<double>* coordinates[3] = {&table.x, &table.y, &table.z};
        double value[3];
        double deriv[3];
        for (int c = 0; c < 3; ++c) {
          ASSERT_EQ(intlagrange(&value[c], n, table.t.data(), coordinates[c]->data(), 7, 1, t, &deriv[c]), 0);
          ASSERT_EQ(s.xyz[c], value[c]) << "kind " << kind << " n " << n << " t " << t << " coordinate " << c;
        }
        // Orbit-like windows: 1e-9 of the speed. Windows spanning a hole of
        // hours or samples a millisecond apart lose digits to cancellation in
        // both forms; there they agree to rounding of the sum's magnitude.
        const std::int32_t lo = lagrange_window(n, table.t.data(), 7, t);
        const auto first = static_cast<std::size_t>(lo);
        const bool orbit_like = kind != 3 && table.t[first + 7] - table.t[first] < 3600.0;
        const double speed = std::sqrt(deriv[0] * deriv[0] + deriv[1] * deriv[1] + deriv[2] * deriv[2]);
        for (int c = 0; c < 3; ++c) {
          const double difference = std::fabs(s.vel[c] - deriv[c]);
          ASSERT_LE(difference, 1e-13 * derivative_magnitude(table.t, *coordinates[c], lo, t));
          if (orbit_like) {
            worst_velocity = std::max(worst_velocity, difference / speed);
            ASSERT_LE(difference, 1e-9 * speed) << "kind " << kind << " n " << n << " t " << t << " coordinate " << c;
          }
        }
        double lat;
        double lon;
        double h;
        ASSERT_EQ(xyz2gd(&lat, &lon, &h, value[0], value[1], value[2], Ellipsoid{kWgs84A, f}), 0);
        ASSERT_EQ(s.llh[0], lat);
        ASSERT_EQ(s.llh[1], lon);
        ASSERT_EQ(s.llh[2], h);
        ++compared;
      }
    }
  }
  std::printf("interporb velocity - intlagrange derivative over %ld epochs: %.3g of the speed\n", compared,
              worst_velocity);
}

struct FailureCase {
  std::string name;
  std::int32_t n;
  double t;
  double f;
  std::string err;
  bool interpolated;  // xyz holds the interpolated position
};

TEST(Interporb, FailuresZeroTheOutputsAndSayWhy) {
  std::vector<double> epochs;
  for (int i = 0; i < 20; ++i) {
    epochs.push_back(100.0 + 10.0 * i);
  }
  const Table table = circular_table(epochs);
  const std::vector<FailureCase> cases = {
      {"7 records", 7, 130.0, kWgs84F, "interporb: Error interpolating orbit: t = 130.000000\n", false},
      {"no records", 0, 130.0, kWgs84F, "interporb: Error interpolating orbit: t = 130.000000\n", false},
      {"before the first epoch", 20, 99.9999995, kWgs84F, "interporb: Error interpolating orbit: t = 100.000000\n",
       false},
      {"after the last epoch", 20, 290.25, kWgs84F, "interporb: Error interpolating orbit: t = 290.250000\n", false},
      {"NaN epoch", 20, std::numeric_limits<double>::quiet_NaN(), kWgs84F,
       "interporb: Error interpolating orbit: t = nan\n", false},
      {"negative flattening", 20, 155.0, -0.5,
       "ERROR: xyz2gd - Flattening must be >= 0.0interporb: Error converting to llh\n", true},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    const State s = orbit_state(table, c.t, kWgs84A, c.f, c.n);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    EXPECT_EQ(s.status, 1);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(s.llh[i], 0.0);
      if (c.interpolated) {
        EXPECT_NE(s.xyz[i], 0.0);
        EXPECT_NE(s.vel[i], kUntouched);
      } else {
        EXPECT_EQ(s.xyz[i], 0.0);
        EXPECT_EQ(s.vel[i], kUntouched);
      }
    }
  }
}

TEST(Interporb, NaNPositionIsRejectedByTheConversion) {
  std::vector<double> epochs;
  for (int i = 0; i < 20; ++i) {
    epochs.push_back(10.0 * i);
  }
  Table table = circular_table(epochs);
  table.z[12] = std::numeric_limits<double>::quiet_NaN();
  testing::internal::CaptureStderr();
  const State s = orbit_state(table, 115.0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ERROR: xyz2gd - Error with bounds of latitude\ninterporb: Error converting to llh\n");
  EXPECT_EQ(s.status, 1);
}

TEST(Interporb, FirstAndLastEpochsAndEightRecordsSucceed) {
  std::vector<double> epochs;
  for (int i = 0; i < 8; ++i) {
    epochs.push_back(1000.0 + 10.0 * i);
  }
  const Table table = circular_table(epochs);
  for (double t : {epochs.front(), 1035.0, epochs.back()}) {
    const State s = orbit_state(table, t);
    EXPECT_EQ(s.status, 0);
    double p[3];
    double v[3];
    circular_orbit(t - epochs.front(), p, v);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(s.xyz[c], p[c], 1e-3);
    }
  }
}

// Straight-line motion on an irregular table: the velocity is the constant
// one and the position the exact one, to rounding.
TEST(Interporb, StraightLineMotion) {
  std::mt19937_64 rng(11);
  const std::vector<double> epochs = numerics_test::make_abscissae(1, 50, rng);
  const double p0[3] = {7.1e6, -1.3e6, 2.2e5};
  const double v[3] = {-1234.5, 6543.25, 7000.125};
  Table table{epochs, {}, {}, {}};
  auto position = [&](int c, double t) { return p0[c] + v[c] * (t - epochs.front()); };
  for (double t : epochs) {
    table.x.push_back(position(0, t));
    table.y.push_back(position(1, t));
    table.z.push_back(position(2, t));
  }
  for (double t : numerics_test::make_queries(epochs, rng, 100)) {
    const State s = orbit_state(table, t);
    ASSERT_EQ(s.status, 0);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(s.xyz[c], position(c, t), 1e-6);
      EXPECT_NEAR(s.vel[c], v[c], 1e-9 * 1e4);
    }
  }
}

// A day of a 7000 km circular orbit sampled every 10 s, interpolated at
// random epochs and midpoints: under 1 mm and 1 mm/s from the analytic
// motion, and the geodetic coordinates those of the analytic position.
TEST(Interporb, CircularOrbitAtTenSeconds) {
  std::vector<double> epochs;
  for (int i = 0; i < 8640; ++i) {
    epochs.push_back(5.0e8 + 10.0 * i);
  }
  const Table table = circular_table(epochs);
  std::mt19937_64 rng(12);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  double worst_position = 0.0;
  double worst_velocity = 0.0;
  for (int i = 0; i < 20000; ++i) {
    const double t = i < 8639 ? epochs[static_cast<std::size_t>(i)] + 5.0
                              : epochs.front() + (epochs.back() - epochs.front()) * unit(rng);
    const State s = orbit_state(table, t);
    ASSERT_EQ(s.status, 0);
    double p[3];
    double v[3];
    circular_orbit(t - epochs.front(), p, v);
    double lat;
    double lon;
    double h;
    ASSERT_EQ(xyz2gd(&lat, &lon, &h, p[0], p[1], p[2], Ellipsoid{kWgs84A, kWgs84F}), 0);
    EXPECT_NEAR(s.llh[0], lat, 1e-10);
    EXPECT_NEAR(s.llh[1], lon, 1e-10);
    EXPECT_NEAR(s.llh[2], h, 1e-3);
    worst_position = std::max(worst_position, std::hypot(s.xyz[0] - p[0], s.xyz[1] - p[1], s.xyz[2] - p[2]));
    worst_velocity = std::max(worst_velocity, std::hypot(s.vel[0] - v[0], s.vel[1] - v[1], s.vel[2] - v[2]));
  }
  std::printf("circular orbit at 10 s: position within %.3g m, velocity within %.3g m/s\n", worst_position,
              worst_velocity);
  EXPECT_LT(worst_position, 1e-3);
  EXPECT_LT(worst_velocity, 1e-3);
}

}  // namespace
