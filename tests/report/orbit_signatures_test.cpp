// The signatures of a pair: the argument of latitude of known states, the
// radial terms, time offset and Helmert parameters of exact synthetic pairs
// (a circular orbit whose differences the test writes itself), the split by
// UTC day across a leap second, and what an arc too short gives.
#include "report/orbit_signatures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <span>
#include <vector>

#include "earth/earth_rotation.hpp"
#include "report/orbit_frame.hpp"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRadius = 7.0e6;          // m
constexpr double kSpeed = 7546.0;          // m/s, near circular speed at kRadius
constexpr double kInclination = 1.15;      // rad
constexpr double kNode = 0.7;              // rad, in the Earth-fixed frame at t = 0
constexpr double kMasPerRadian = 180.0 * 3600.0 * 1000.0 / kPi;
// 2017-01-01 00:00:00 UTC in the tool's TAI seconds (6210 days of UTC
// seconds since 2000 plus TAI - UTC, 37 s, as time/utc_from_tai.hpp counts
// them): the leap second 2016-12-31 23:59:60 is the TAI second before it.
constexpr double kNewYear2017Tai = 6210.0 * 86400.0 + 37.0;

// The Earth-fixed state of a circular orbit at argument of latitude u whose
// node is at `node` (its inertial velocity turned into the Earth-fixed sense).
void circular_state(double u, double node, double r[3], double v[3]) {
  const double p[3] = {std::cos(node), std::sin(node), 0.0};
  const double q[3] = {-std::sin(node) * std::cos(kInclination), std::cos(node) * std::cos(kInclination),
                       std::sin(kInclination)};
  double vi[3];
  for (int c = 0; c < 3; ++c) {
    r[c] = kRadius * (std::cos(u) * p[c] + std::sin(u) * q[c]);
    vi[c] = kSpeed * (-std::sin(u) * p[c] + std::cos(u) * q[c]);
  }
  v[0] = vi[0] + kEarthRotationRadPerS * r[1];
  v[1] = vi[1] - kEarthRotationRadPerS * r[0];
  v[2] = vi[2];
}

TEST(OrbitSignatures, ArgumentOfLatitudeOfKnownStates) {
  for (const double u : {0.0, 0.3, kPi / 2.0, 2.0, kPi, 4.5, 2.0 * kPi - 1e-6}) {
    double r[3], v[3];
    circular_state(u, kNode, r, v);
    EXPECT_NEAR(argument_of_latitude(r, v), u, 1e-12) << u;
  }
  // An equatorial orbit has no node.
  const double r[3] = {kRadius, 0.0, 0.0};
  const double v[3] = {0.0, kSpeed, 0.0};
  EXPECT_TRUE(std::isnan(argument_of_latitude(r, v)));
}

// A pair along the circular orbit over `seconds` from `t0` at `step`, its
// node turning with the Earth: the other source `bias` + A1 cos(u - phase1)
// + A2 cos(2u - phase2) higher, `tau` s ahead along the track (its radial
// part rdot tau is zero on a circle), moved by translation + scale r + R x r.
struct Pair {
  double bias = 0.0, a1 = 0.0, phase1 = 0.0, a2 = 0.0, phase2 = 0.0, tau = 0.0;  // m, rad, s
  double translation[3] = {};  // m
  double scale = 0.0;          // 1
  double rotation[3] = {};     // rad
};

std::vector<PairEpoch> pair_epochs(const Pair& pair, double t0, double seconds, double step,
                                   SignatureFrame frame = SignatureFrame::kEarthFixed) {
  const double mean_motion = kSpeed / kRadius;  // rad/s
  std::vector<PairEpoch> epochs;
  for (double t = 0.0; t <= seconds; t += step) {
    PairEpoch e;
    e.ttai = t0 + t;
    const double u = mean_motion * t;
    circular_state(u, kNode - kEarthRotationRadPerS * t, e.position, e.velocity);
    double fv[3] = {e.velocity[0], e.velocity[1], e.velocity[2]};
    if (frame == SignatureFrame::kInertial) inertial_velocity(e.position, e.velocity, fv);
    const OrbitFrame f = orbit_frame(e.position, fv);
    const double lift = pair.bias + pair.a1 * std::cos(u - pair.phase1) + pair.a2 * std::cos(2.0 * u - pair.phase2);
    const double* r = e.position;
    const double* w = pair.rotation;
    const double turn[3] = {w[1] * r[2] - w[2] * r[1], w[2] * r[0] - w[0] * r[2], w[0] * r[1] - w[1] * r[0]};
    for (int c = 0; c < 3; ++c) {
      e.difference[c] = lift * f.radial[c] + e.velocity[c] * pair.tau + pair.translation[c] + pair.scale * r[c] + turn[c];
    }
    const FrameComponents rac = split_in_frame(f, e.difference, fv);
    e.radial = rac.radial;
    e.along_track = rac.along_track;
    e.cross_track = rac.cross_track;
    epochs.push_back(e);
  }
  return epochs;
}

TEST(OrbitSignatures, RadialTermsAndTimeOffsetOfAnExactPair) {
  Pair pair;
  pair.bias = 0.012;
  pair.a1 = 0.008;
  pair.phase1 = 250.0 * kPi / 180.0;
  pair.a2 = 0.003;
  pair.phase2 = 40.0 * kPi / 180.0;
  pair.tau = -45e-6;
  for (const SignatureFrame frame : {SignatureFrame::kEarthFixed, SignatureFrame::kInertial}) {
    SignatureSettings settings;
    settings.frame = frame;
    const OrbitSignatures s = orbit_signatures(pair_epochs(pair, 1000.0, 86400.0, 30.0, frame), settings);
    const RadialFit& f = s.radial;
    EXPECT_EQ(f.epochs, 2881u);
    EXPECT_NEAR(f.bias_mm.value, 12.0, 1e-6);
    EXPECT_NEAR(f.once.amplitude_mm.value, 8.0, 1e-6);
    EXPECT_NEAR(f.once.phase_deg.value, 250.0, 1e-5);
    EXPECT_NEAR(f.twice.amplitude_mm.value, 3.0, 1e-6);
    EXPECT_NEAR(f.twice.phase_deg.value, 40.0, 1e-5);
    EXPECT_NEAR(f.time_offset_us.value, -45.0, 1e-6);
    // Nothing is left but rounding: the standard errors vanish with it.
    EXPECT_LT(f.bias_mm.spread, 1e-6);
    EXPECT_LT(f.time_offset_us.spread, 1e-6);
  }
}

TEST(OrbitSignatures, HelmertTranslationScaleAndRotations) {
  Pair pair;
  pair.translation[0] = 0.030;
  pair.translation[1] = -0.020;
  pair.translation[2] = 0.050;
  pair.scale = 2e-9;
  pair.rotation[0] = 0.5 / kMasPerRadian;
  pair.rotation[1] = -0.2 / kMasPerRadian;
  pair.rotation[2] = 1.0 / kMasPerRadian;
  SignatureSettings settings;
  settings.helmert_parameters = 7;
  const HelmertFit h = orbit_signatures(pair_epochs(pair, 1000.0, 86400.0, 60.0), settings).helmert;
  EXPECT_EQ(h.parameters, 7);
  const double translation[3] = {30.0, -20.0, 50.0}, rotation[3] = {0.5, -0.2, 1.0};
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(h.translation_mm[c].value, translation[c], 1e-6) << c;
    EXPECT_NEAR(h.rotation_mas[c].value, rotation[c], 1e-7) << c;
  }
  EXPECT_NEAR(h.scale_ppb.value, 2.0, 1e-7);
  // Three parameters: the translations alone, scale and rotations NaN.
  const HelmertFit three = orbit_signatures(pair_epochs(Pair{.translation = {0.030, -0.020, 0.050}}, 1000.0, 86400.0,
                                                        60.0), {}).helmert;
  EXPECT_EQ(three.parameters, 3);
  EXPECT_NEAR(three.translation_mm[2].value, 50.0, 1e-6);
  EXPECT_TRUE(std::isnan(three.scale_ppb.value));
  EXPECT_TRUE(std::isnan(three.rotation_mas[0].value));
}

TEST(OrbitSignatures, DaysSplitAtUtcMidnightAndALeapSecondEndsItsDay) {
  // From an hour before 2017-01-01 UTC to three hours after, every 10 s:
  // the leap second's epoch (TAI one second before the new year) is 2016's.
  const std::vector<PairEpoch> epochs = pair_epochs(Pair{.bias = 0.004}, kNewYear2017Tai - 3600.0, 4.0 * 3600.0, 10.0);
  const OrbitSignatures s = orbit_signatures(epochs, {});
  ASSERT_EQ(s.days.size(), 2u);
  EXPECT_EQ(s.days[0].day, "2016-12-31");
  EXPECT_EQ(s.days[1].day, "2017-01-01");
  // The epochs from kNewYear2017Tai - 3600 to kNewYear2017Tai - 1 (the leap
  // second) in steps of 10 s fall in 2016: 360 of them, the last at -10 s.
  EXPECT_EQ(s.days[0].fit.epochs, 360u);
  EXPECT_EQ(s.days[0].fit.epochs + s.days[1].fit.epochs, s.radial.epochs);
  EXPECT_NEAR(s.days[1].fit.bias_mm.value, 4.0, 1e-6);
}

// Every figure of `a` and `b` the same to the bit (NaN included).
void expect_same_bits(const Estimate& a, const Estimate& b, const char* what) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(a.value), std::bit_cast<std::uint64_t>(b.value)) << what;
  EXPECT_EQ(std::bit_cast<std::uint64_t>(a.spread), std::bit_cast<std::uint64_t>(b.spread)) << what;
  EXPECT_EQ(a.epochs, b.epochs) << what;
}
void expect_same_bits(const RadialFit& a, const RadialFit& b) {
  EXPECT_EQ(a.epochs, b.epochs);
  expect_same_bits(a.bias_mm, b.bias_mm, "bias");
  expect_same_bits(a.once.amplitude_mm, b.once.amplitude_mm, "once");
  expect_same_bits(a.once.phase_deg, b.once.phase_deg, "once phase");
  expect_same_bits(a.twice.amplitude_mm, b.twice.amplitude_mm, "twice");
  expect_same_bits(a.twice.phase_deg, b.twice.phase_deg, "twice phase");
  expect_same_bits(a.time_offset_us, b.time_offset_us, "time offset");
}

TEST(OrbitSignatures, RunsReducedApartGiveTheBitsOfEpochByEpoch) {
  // 30000 s across the leap second that ends 2016 (more seconds than a
  // fit's blocks, so that they are merged) every 0.35 s, so that the seconds
  // hold two or three epochs and runs begin and end inside them; noisy
  // differences, some epochs unusable. Cut into runs of random lengths, down
  // to one epoch, and reduced apart, the epochs give the bits of adding them
  // one by one (and a single second summed in two parts would not). Runs
  // of fewer than two epochs a second are kept as they are: the shortest
  // runs here, and every run at 0.7 s.
  static_assert(BlockEquations::kMaxBlocks < 30000);
  for (const double step : {0.35, 0.7}) {
    Pair pair{.bias = 0.004, .a1 = 0.002, .tau = 3e-6, .translation = {0.01, -0.02, 0.005}};
    std::vector<PairEpoch> epochs = pair_epochs(pair, kNewYear2017Tai - 15000.0, 30000.0, step);
    std::mt19937_64 random(7);
    std::normal_distribution<double> noise(0.0, 0.003);
    std::vector<PairTerms> terms;
    for (PairEpoch& e : epochs) {
      e.radial += noise(random);
      e.along_track += noise(random);
      e.difference[0] += noise(random);
      terms.push_back(pair_terms(e, SignatureFrame::kEarthFixed));
    }
    for (std::size_t i = 0; i < terms.size(); i += 997) terms[i].usable = false;
    for (const int helmert : {3, 7}) {
      const SignatureSettings settings{.helmert_parameters = helmert, .rounded_epochs = true};
      SignatureAccumulator one_by_one(settings);
      for (const PairTerms& t : terms) one_by_one.add(t);
      SignatureAccumulator merged(settings);
      SignatureSums sums;
      // Short runs first, so that many seconds are cut; then long ones.
      std::uniform_int_distribution<std::size_t> short_length(1, 40), long_length(1, 5000);
      for (std::size_t first = 0; first < terms.size();) {
        std::uniform_int_distribution<std::size_t>& length = first < terms.size() / 2 ? short_length : long_length;
        const std::size_t count = std::min(length(random), terms.size() - first);
        merged.reduce(std::span<const PairTerms>(terms).subspan(first, count), &sums);
        merged.merge(sums);
        first += count;
      }
      const OrbitSignatures a = one_by_one.result(), b = merged.result();
      expect_same_bits(a.radial, b.radial);
      ASSERT_EQ(a.days.size(), 2u);
      ASSERT_EQ(b.days.size(), 2u);
      for (std::size_t d = 0; d < 2; ++d) {
        EXPECT_EQ(a.days[d].day, b.days[d].day);
        expect_same_bits(a.days[d].fit, b.days[d].fit);
      }
      for (int c = 0; c < 3; ++c) {
        expect_same_bits(a.helmert.translation_mm[c], b.helmert.translation_mm[c], "translation");
        expect_same_bits(a.helmert.rotation_mas[c], b.helmert.rotation_mas[c], "rotation");
      }
      expect_same_bits(a.helmert.scale_ppb, b.helmert.scale_ppb, "scale");
      // The figures are estimates, not all NaN.
      EXPECT_TRUE(std::isfinite(a.radial.bias_mm.value));
      EXPECT_GT(a.radial.bias_mm.spread, 0.0);
      EXPECT_TRUE(std::isfinite(a.helmert.translation_mm[0].spread));
    }
  }
}

TEST(OrbitSignatures, TooFewEpochsGiveNaNAndSkippedEpochsCountNot) {
  std::vector<PairEpoch> epochs = pair_epochs(Pair{.bias = 0.004}, 1000.0, 40.0, 10.0);  // 5 epochs, 6 unknowns
  epochs[2].radial = std::nan("");  // ignored
  const OrbitSignatures s = orbit_signatures(epochs, {});
  EXPECT_EQ(s.radial.epochs, 4u);
  EXPECT_TRUE(std::isnan(s.radial.bias_mm.value));
  EXPECT_TRUE(std::isnan(s.radial.once.phase_deg.value));
  EXPECT_TRUE(std::isnan(s.radial.time_offset_us.spread));
  EXPECT_EQ(orbit_signatures({}, {}).radial.epochs, 0u);
}

}  // namespace
