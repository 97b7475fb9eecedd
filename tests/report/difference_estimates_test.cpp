// The orbit's frame and the estimates: known differences split exactly, the
// biases recovered from synthetic series and checked against a direct
// two-pass least-squares computation.
#include "report/difference_estimates.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "report/orbit_frame.hpp"

namespace {

TEST(OrbitFrame, KnownDifferencesSplitExactly) {
  // Circular-orbit state: at +x, moving along +y with a small +z part.
  const double r[3] = {7.0e6, 0.0, 0.0};
  const double v[3] = {0.0, 7000.0, 100.0};
  const double speed = std::hypot(7000.0, 100.0);
  // Up, along the velocity (ahead), along r x v.
  struct Case {
    double d[3];
    double radial, along, cross;
  };
  const double ux = 7000.0 / speed, uz = 100.0 / speed;
  const std::vector<Case> cases = {
      {{0.025, 0.0, 0.0}, 0.025, 0.0, 0.0},
      {{0.0, 0.7 * ux, 0.7 * uz}, 0.0, 0.7, 0.0},
      {{0.0, -0.3 * uz, 0.3 * ux}, 0.0, 0.0, 0.3},
      {{-1.0, 2.0 * ux - 3.0 * uz, 2.0 * uz + 3.0 * ux}, -1.0, 2.0, 3.0},
  };
  for (const Case& c : cases) {
    const FrameComponents f = split_in_orbit_frame(c.d, r, v);
    EXPECT_NEAR(f.radial, c.radial, 1e-15);
    EXPECT_NEAR(f.along_track, c.along, 1e-15);
    EXPECT_NEAR(f.cross_track, c.cross, 1e-15);
    EXPECT_NEAR(f.along_speed, speed, 1e-9);
  }
  const double zero[3] = {0.0, 0.0, 0.0};
  EXPECT_TRUE(std::isnan(split_in_orbit_frame(cases[0].d, zero, v).radial));
  EXPECT_TRUE(std::isnan(split_in_orbit_frame(cases[0].d, r, r).along_track));  // velocity along r: no frame
}

EpochDifferences compared(double radial, double along, double cross, double speed) {
  EpochDifferences e;
  e.radial = radial;
  e.along_track = along;
  e.cross_track = cross;
  e.along_speed = speed;
  return e;
}

// The rounding of the worked cases' metres, far below any fault's effect
// (mm or us).
constexpr double kWorkedTolerance = 1e-9;

// `actual` against the figures worked out by hand for `what`.
void expect_estimate(const Estimate& actual, const Estimate& expected, const char* what) {
  EXPECT_NEAR(actual.value, expected.value, kWorkedTolerance) << what;
  EXPECT_NEAR(actual.spread, expected.spread, kWorkedTolerance) << what;
  EXPECT_EQ(actual.epochs, expected.epochs) << what;
}

TEST(DifferenceEstimates, RecoversBiasesAndAgreesWithTwoPassFit) {
  std::mt19937_64 random(3);
  std::normal_distribution<double> noise(0.0, 0.04);  // m, the packing noise of a product's position
  const double dt = 100e-6;                              // s, late
  DifferenceEstimates estimates;
  std::vector<double> v, a;
  for (int i = 0; i < 20000; ++i) {
    const double speed = 7200.0 + 15.0 * std::sin(i * 1e-3);
    const double along = speed * dt + noise(random);
    estimates.add(compared(0.025 + noise(random) / 40.0, along, noise(random), speed));
    v.push_back(speed);
    a.push_back(along);
    if (i % 100 == 0) {
      EpochDifferences skipped = compared(99.0, 99.0, 99.0, 7000.0);
      skipped.status = EpochStatus::kOrbitGap;
      estimates.add(skipped);  // ignored
    }
  }
  // The same fit by two passes in long double.
  long double svv = 0, sva = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    svv += static_cast<long double>(v[i]) * v[i];
    sva += static_cast<long double>(v[i]) * a[i];
  }
  const long double fit = sva / svv;
  long double ssr = 0, sum_r = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const long double r = a[i] - fit * v[i];
    ssr += r * r;
    sum_r += r;
  }
  const double n = static_cast<double>(v.size());
  const Estimate t = estimates.time_tag_bias_us();
  EXPECT_EQ(t.epochs, 20000u);
  EXPECT_NEAR(t.value, static_cast<double>(fit) * 1e6, 1e-9);
  EXPECT_NEAR(t.spread, std::sqrt(static_cast<double>(ssr) / (n - 1.0) / static_cast<double>(svv)) * 1e6, 1e-12);
  EXPECT_NEAR(t.value, 100.0, 4.0 * t.spread);
  EXPECT_NEAR(t.spread, 0.04 / 7200.0 / std::sqrt(n) * 1e6, 0.01);

  const Estimate residual = estimates.along_track_residual_mm();
  const double mean_r = static_cast<double>(sum_r) / n;
  EXPECT_NEAR(residual.value, mean_r * 1e3, 1e-9);
  EXPECT_NEAR(residual.spread, std::sqrt(static_cast<double>(ssr) / n - mean_r * mean_r) * 1e3, 1e-7);

  const Estimate radial = estimates.radial_bias_mm();
  EXPECT_EQ(radial.epochs, 20000u);
  EXPECT_NEAR(radial.value, 25.0, 4.0 * radial.spread);
  EXPECT_NEAR(radial.spread, 1.0 / std::sqrt(n), 0.0005);  // 1 mm noise
  const Estimate along = estimates.along_track_mm();
  EXPECT_NEAR(along.value, 720.0, 1.0);
  EXPECT_NEAR(along.spread, 40.0, 1.0);
  EXPECT_NEAR(estimates.cross_track_mm().spread, 40.0, 1.0);
}

// Every estimate the summary prints, for a few epochs whose figures are
// worked out by hand. The standard errors divide by N - 1, the standard
// deviations by N: two and three epochs tell them apart.
TEST(DifferenceEstimates, SmallSeriesWorkedOutByHand) {
  struct Worked {
    const char* name;
    std::vector<EpochDifferences> epochs;  // radial, along, cross (m), speed (m/s)
    Estimate radial, time_tag, along, cross, residual;  // mm, us, mm, mm, mm
  };
  const Worked cases[] = {
      // Radial 1 and 3 mm: 2 mm, s^2 = (1 + 1) / 1, error sqrt(2 / 2) = 1 mm.
      // Along 0.4 and 0.6 m at 5000 m/s: dt = 0.5 m / 5000 m/s = 100 us,
      // residuals -+0.1 m, SSR = 0.02 m^2, sum(v^2) = 5e7, error
      // sqrt(0.02 / 1 / 5e7) = 2e-5 s; along 500 +- 100 mm, the residual
      // 0 +- 100 mm. Cross -2 and 4 mm: 1 +- 3 mm.
      {"TwoEpochsAtOneSpeed",
       {compared(0.001, 0.4, -0.002, 5000.0), compared(0.003, 0.6, 0.004, 5000.0)},
       {2.0, 1.0, 2},
       {100.0, 20.0, 2},
       {500.0, 100.0, 2},
       {1.0, 3.0, 2},
       {0.0, 100.0, 2}},
      // Radial -2, 4, 4 mm: 2 mm, s^2 = (16 + 4 + 4) / 2 = 12, error
      // sqrt(12 / 3) = 2 mm. Speeds 6000, 6000, 3000 m/s: sum(v^2) = 8.1e7,
      // sum(v a) = 4140 + 3060 + 900 = 8100 m^2/s, dt = 100 us; residuals
      // 0.09, -0.09, 0 m, SSR = 0.0162 m^2, error sqrt(0.0162 / 2 / 8.1e7) =
      // 1e-5 s. Along 500 mm, deviations 190, 10, -200 mm: variance
      // 76200 / 3 = 25400 mm^2; the residual's mean 0, variance 16200 / 3 =
      // 5400 mm^2. Cross 1, 1, 4 mm: 2 mm, variance (1 + 1 + 4) / 3 = 2 mm^2.
      {"ThreeEpochsAtTwoSpeeds",
       {compared(-0.002, 0.69, 0.001, 6000.0), compared(0.004, 0.51, 0.001, 6000.0),
        compared(0.004, 0.30, 0.004, 3000.0)},
       {2.0, 2.0, 3},
       {100.0, 10.0, 3},
       {500.0, std::sqrt(25400.0), 3},
       {2.0, std::sqrt(2.0), 3},
       {0.0, std::sqrt(5400.0), 3}},
  };
  for (const Worked& c : cases) {
    SCOPED_TRACE(c.name);
    DifferenceEstimates estimates;
    for (const EpochDifferences& e : c.epochs) estimates.add(e);
    expect_estimate(estimates.radial_bias_mm(), c.radial, "radial bias");
    expect_estimate(estimates.time_tag_bias_us(), c.time_tag, "time-tag bias");
    expect_estimate(estimates.along_track_mm(), c.along, "along-track");
    expect_estimate(estimates.cross_track_mm(), c.cross, "cross-track");
    expect_estimate(estimates.along_track_residual_mm(), c.residual, "along-track residual");
  }
}

TEST(DifferenceEstimates, TooFewEpochs) {
  DifferenceEstimates none;
  EXPECT_TRUE(std::isnan(none.radial_bias_mm().value));
  EXPECT_TRUE(std::isnan(none.time_tag_bias_us().value));
  EXPECT_EQ(none.along_track_mm().epochs, 0u);
  DifferenceEstimates one;
  one.add(compared(0.001, 0.72, 0.0, 7200.0));
  EXPECT_EQ(one.radial_bias_mm().value, 1.0);
  EXPECT_TRUE(std::isnan(one.radial_bias_mm().spread));  // no spread from one epoch
  EXPECT_NEAR(one.time_tag_bias_us().value, 100.0, 1e-9);
  EXPECT_TRUE(std::isnan(one.time_tag_bias_us().spread));
  one.add(compared(NAN, 0.0, 0.0, 7200.0));  // no frame: ignored
  EXPECT_EQ(one.radial_bias_mm().epochs, 1u);
}

}  // namespace
