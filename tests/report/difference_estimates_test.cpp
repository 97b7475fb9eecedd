// The orbit's frame and the estimates: known differences split exactly, the
// biases recovered together from synthetic arcs and checked against a
// direct two-pass solution, and standard errors that hold under correlated
// residuals and the epochs' step.
#include "report/difference_estimates.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "report/orbit_frame.hpp"

namespace {

// Checks the split of a position difference into radial, along-track and cross-track parts, then
// the statistics gathered from many such differences. The split is tested on hand-built vectors
// with known parts. The estimates are fed one epoch at a time through add() and read afterwards,
// so a synthetic series with a chosen bias and noise can be compared with both its true values and
// a fit computed here. The last test covers zero, one and invalid epochs.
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
  // ux and uz are the unit velocity's components; r x v then points along (0, -uz, ux), which is
  // how the cross-track rows below are built.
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
  // A zero position gives no up direction, so the result is NaN.
  EXPECT_TRUE(std::isnan(split_in_orbit_frame(cases[0].d, zero, v).radial));
  EXPECT_TRUE(std::isnan(split_in_orbit_frame(cases[0].d, r, r).along_track));  // velocity along r: no frame
}

// A compared epoch: the altitude difference (m, also the radial component),
// the along- and cross-track differences (m), the along-track speed (m/s),
// the epoch (TAI s), the altitude rate (m/s) and the normal's along-track
// tilt.
EpochDifferences compared(double altitude, double along, double cross, double speed, double ttai = 0.0,
                          double rate = 0.0, double tilt = 0.0) {
  EpochDifferences e;
  e.radial = altitude;
  e.altitude_difference = altitude;
  e.along_track = along;
  e.cross_track = cross;
  e.along_speed = speed;
  e.ttai = ttai;
  e.altitude_rate = rate;
  e.normal_along = tilt;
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

// A 20-minute arc at 20 Hz, as a product 100 us late and 25 mm low gives
// it: the altitude rate and the normal's tilt follow the orbit (its mean
// altitude rate over the arc is far from zero), the noise is the packing's.
struct Arc {
  double b = 0.025;     // m
  double dt = 100e-6;   // s
  double start = 7.6e8; // TAI s
};
std::vector<EpochDifferences> short_arc(const Arc& arc, std::mt19937_64& random, double along_noise) {
  std::normal_distribution<double> noise(0.0, 1.0);
  constexpr double kOrbitPeriod = 6745.0;  // s
  std::vector<EpochDifferences> epochs;
  for (int i = 0; i < 24000; ++i) {
    const double t = i * 0.05;
    const double phase = 2.0 * 3.141592653589793 * t / kOrbitPeriod + 0.4;
    const double rate = 22.0 * std::sin(phase);
    const double tilt = 0.003 * std::cos(phase);
    const double speed = 7200.0 + 15.0 * std::cos(phase);
    const double h = arc.b + rate * arc.dt + 3e-5 * noise(random);
    const double a = tilt * arc.b + speed * arc.dt + along_noise * noise(random);
    epochs.push_back(compared(h, a, 0.035 * noise(random), speed, arc.start + t, rate, tilt));
  }
  return epochs;
}

TEST(DifferenceEstimates, JointFitIsUnbiasedOnShortArcs) {
  std::mt19937_64 random(3);
  // A large bias, so that its tilt along the track (some 2.4 mm here) would
  // move the time tag by far more than its error.
  const Arc arc{1.0, 100e-6, 7.6e8};
  const std::vector<EpochDifferences> epochs = short_arc(arc, random, 0.002);
  DifferenceEstimates estimates;
  long double sum_h = 0, sum_rate = 0, svv = 0, sva = 0, svc = 0;
  for (const EpochDifferences& e : epochs) {
    estimates.add(e);
    sum_h += e.altitude_difference;
    sum_rate += e.altitude_rate;
    svv += static_cast<long double>(e.along_speed) * e.along_speed;
    sva += static_cast<long double>(e.along_speed) * e.along_track;
    svc += static_cast<long double>(e.along_speed) * e.normal_along;
    if (&e == &epochs[100]) {
      EpochDifferences skipped = compared(99.0, 99.0, 99.0, 7000.0, e.ttai);
      skipped.status = EpochStatus::kOrbitGap;
      estimates.add(skipped);  // ignored
    }
  }
  const double n = static_cast<double>(epochs.size());
  const Estimate b = estimates.radial_bias_mm();
  const Estimate t = estimates.time_tag_bias_us();
  EXPECT_EQ(b.epochs, epochs.size());
  EXPECT_NEAR(b.value, arc.b * 1e3, 2.0 * b.spread);
  EXPECT_NEAR(t.value, arc.dt * 1e6, 2.0 * t.spread);
  // The altitude differences' mean holds the arc's mean rate times dt, and
  // the along-track fit alone the tilt times b: both far beyond the errors.
  EXPECT_GT(std::fabs(static_cast<double>(sum_h) / n - arc.b) * 1e3, 50.0 * b.spread);
  EXPECT_GT(std::fabs(static_cast<double>(sva / svv) - arc.dt) * 1e6, 5.0 * t.spread);
  // The same normal equations solved in long double, in two passes.
  const long double mean_h = sum_h / n, mean_rate = sum_rate / n;
  const long double dt = (sva - svc * mean_h) / (svv - svc * mean_rate);
  EXPECT_NEAR(t.value, static_cast<double>(dt) * 1e6, 1e-9);
  EXPECT_NEAR(b.value, static_cast<double>(mean_h - mean_rate * dt) * 1e3, 1e-9);
  // The errors: white noise of 0.03 mm and 2 mm, the time tag's with the
  // floor of the epochs' 119 ns step.
  EXPECT_NEAR(b.spread, 0.03 / std::sqrt(n), 0.2 * 0.03 / std::sqrt(n));
  const double floor_us = 0.1192092896e-6 / std::sqrt(12.0) * 1e6;
  EXPECT_NEAR(t.spread, std::hypot(2.0 / 7200.0 / std::sqrt(n) * 1e3, floor_us), 0.01);
}

// Residuals correlated along the track (an AR(1) series of 1.5 s
// correlation time at 20 Hz, as an orbit's interpolation leaves them): the
// independent-epoch errors would be 7 times too small (20 % of the arcs
// within 2 of them). Over 300 arcs of 5 minutes, 90 % of the time tags and
// 93 % of the radial biases lie within 2 standard errors: the lag's rules
// take a short series' correlation in, not fully (Newey and West's
// estimator is known to fall short on short series).
TEST(DifferenceEstimates, CorrelatedResidualsWidenTheErrors) {
  std::mt19937_64 random(11);
  std::normal_distribution<double> noise(0.0, 1.0);
  const double rho = std::exp(-0.05 / 1.5);
  const double innovation = std::sqrt(1.0 - rho * rho);
  constexpr int kArcs = 300;
  int b_inside = 0, t_inside = 0;
  for (int arc = 0; arc < kArcs; ++arc) {
    DifferenceEstimates estimates;
    double eh = noise(random), ea = noise(random);
    for (int i = 0; i < 6000; ++i) {
      eh = rho * eh + innovation * noise(random);
      ea = rho * ea + innovation * noise(random);
      const double rate = 10.0 + 5.0 * std::sin(i * 1e-4);
      estimates.add(compared(0.010 + rate * 50e-6 + 1e-3 * eh, 7200.0 * 50e-6 + 0.05 * ea, 0.0, 7200.0,
                             1000.0 + i * 0.05, rate, 0.0));
    }
    const Estimate b = estimates.radial_bias_mm(), t = estimates.time_tag_bias_us();
    b_inside += std::fabs(b.value - 10.0) <= 2.0 * b.spread;
    t_inside += std::fabs(t.value - 50.0) <= 2.0 * t.spread;
  }
  EXPECT_GE(b_inside, 0.85 * kArcs);
  EXPECT_GE(t_inside, 0.85 * kArcs);
}

// The time tag's error never falls below the step of the epochs' doubles,
// taken as a uniform error: step / sqrt(12). Noise-free epochs show the floor.
TEST(DifferenceEstimates, TimeTagErrorHasTheEpochsStepAsFloor) {
  struct Case {
    double start;  // TAI s
    double step;   // s, of a double there
  };
  for (const Case& c : {Case{7.6e8, 0x1p-23}, Case{4.0e8, 0x1p-24}, Case{-6.5e7, 0x1p-27}, Case{1000.0, 0x1p-42}}) {
    SCOPED_TRACE(c.start);
    DifferenceEstimates estimates;
    for (int i = 0; i < 600; ++i) estimates.add(compared(0.0, 7200.0 * 1e-4, 0.0, 7200.0, c.start + i, 0.0, 0.0));
    const Estimate t = estimates.time_tag_bias_us();
    EXPECT_NEAR(t.value, 100.0, 1e-9);
    EXPECT_NEAR(t.spread, c.step / std::sqrt(12.0) * 1e6, 1e-6 * c.step * 1e6);
    EXPECT_EQ(estimates.radial_bias_mm().spread, 0.0);  // it does not reach the radial bias
  }
}

// Past kMaxBlocks seconds of epochs the blocks are merged pairwise: the
// errors of a day and a half at 1 Hz stay those of its white noise.
TEST(DifferenceEstimates, LongSeriesMergeTheirBlocks) {
  std::mt19937_64 random(5);
  std::normal_distribution<double> noise(0.0, 1.0);
  DifferenceEstimates estimates;
  const int n = 3 * static_cast<int>(DifferenceEstimates::kMaxBlocks) + 17;
  for (int i = 0; i < n; ++i) {
    estimates.add(compared(0.003 + 1e-4 * noise(random), 0.035 * noise(random), 0.0, 7200.0, 1000.0 + i, 0.0, 0.0));
  }
  const Estimate b = estimates.radial_bias_mm(), t = estimates.time_tag_bias_us();
  EXPECT_NEAR(b.spread, 0.1 / std::sqrt(n), 0.1 * 0.1 / std::sqrt(n));
  EXPECT_NEAR(t.spread, 35.0 / 7200.0 / std::sqrt(n) * 1e3, 0.1 * 35.0 / 7200.0 / std::sqrt(n) * 1e3);
  EXPECT_NEAR(b.value, 3.0, 3.0 * b.spread);
}

// Every estimate the summary prints, for a few epochs a second apart (one
// block each) whose figures are worked out by hand. The standard errors
// take G / (G - 1) of the blocks' squared shares, the standard deviations
// divide by N: two and three epochs tell them apart.
TEST(DifferenceEstimates, SmallSeriesWorkedOutByHand) {
  struct Worked {
    const char* name;
    std::vector<EpochDifferences> epochs;  // altitude, along, cross (m), speed (m/s), epoch (s), rate (m/s)
    Estimate radial, time_tag, along, cross, residual;  // mm, us, mm, mm, mm
  };
  const Worked cases[] = {
      // Altitude 1 and 3 mm, no altitude rate: 2 mm, shares -+1 mm / 2,
      // error sqrt(2 (0.25 + 0.25)) = 1 mm. Along 0.4 and 0.6 m at
      // 5000 m/s: dt = 0.5 m / 5000 m/s = 100 us, residuals -+0.1 m, shares
      // -+500 m^2/s / (sum v^2 = 5e7) = -+1e-5 s, error sqrt(2 * 2e-10) =
      // 2e-5 s; along 500 +- 100 mm, the residual 0 +- 100 mm. Cross -2 and
      // 4 mm: 1 +- 3 mm.
      {"TwoEpochsAtOneSpeed",
       {compared(0.001, 0.4, -0.002, 5000.0, 0.0), compared(0.003, 0.6, 0.004, 5000.0, 1.0)},
       {2.0, 1.0, 2},
       {100.0, 20.0, 2},
       {500.0, 100.0, 2},
       {1.0, 3.0, 2},
       {0.0, 100.0, 2}},
      // The same climbing at 10 m/s, 1 mm higher each: 10 m/s x 100 us =
      // 1 mm of the mean 3 mm is the time tag's, b = 2 mm. Its shares are
      // the altitude residuals' -+1 mm / 2 less 10 m/s times the time
      // tag's -+1e-5 s: -+0.4 mm, error sqrt(2 * 0.32) = 0.8 mm.
      {"TwoEpochsClimbing",
       {compared(0.002, 0.4, -0.002, 5000.0, 0.0, 10.0), compared(0.004, 0.6, 0.004, 5000.0, 1.0, 10.0)},
       {2.0, 0.8, 2},
       {100.0, 20.0, 2},
       {500.0, 100.0, 2},
       {1.0, 3.0, 2},
       {0.0, 100.0, 2}},
      // Altitude -2, 4, 4 mm: 2 mm, shares -4, 2, 2 mm / 3, error
      // sqrt(3/2 * 24 / 9) = 2 mm. Speeds 6000, 6000, 3000 m/s: sum(v^2) =
      // 8.1e7, sum(v a) = 4140 + 3060 + 900 = 8100 m^2/s, dt = 100 us;
      // residuals 0.09, -0.09, 0 m, shares +-540 m^2/s / 8.1e7 and 0, error
      // sqrt(3/2 * 2 * 540^2) / 8.1e7 s = 20 / sqrt(3) us. Along 500 mm,
      // deviations 190, 10, -200 mm: variance 76200 / 3 = 25400 mm^2; the
      // residual's mean 0, variance 16200 / 3 = 5400 mm^2. Cross 1, 1, 4 mm:
      // 2 mm, variance (1 + 1 + 4) / 3 = 2 mm^2.
      {"ThreeEpochsAtTwoSpeeds",
       {compared(-0.002, 0.69, 0.001, 6000.0, 0.0), compared(0.004, 0.51, 0.001, 6000.0, 1.0),
        compared(0.004, 0.30, 0.004, 3000.0, 2.0)},
       {2.0, 2.0, 3},
       {100.0, 20.0 / std::sqrt(3.0), 3},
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
  one.add(compared(0.002, 0.72, 0.0, 7200.0, 0.5));  // the same block: still no spread
  EXPECT_EQ(one.radial_bias_mm().epochs, 2u);
  EXPECT_TRUE(std::isnan(one.radial_bias_mm().spread));
}

}  // namespace
