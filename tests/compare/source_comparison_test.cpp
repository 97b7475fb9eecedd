// The comparison of two position tables: differences of known kind and size
// put into a circular orbit come back in the right component, in either
// frame; the epochs skipped are the ones the coverage and the gap rule
// leave out; a grid's epochs; the same sums on any number of threads.
#include "compare/source_comparison.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "compare/pair_statistics.hpp"
#include "earth/earth_rotation.hpp"
#include "orbit/orbit_table.hpp"
#include "time/gps_tai.hpp"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadius = 7.1e6;              // m, a low orbit
constexpr double kMeanMotion = 1.0593e-3;      // rad/s, that orbit's (some 99 minutes)
constexpr double kInclination = 66.0 * kPi / 180.0;
constexpr double kFirstEpoch = 7.6e8;          // GPS s
constexpr double kStep = 30.0;                 // s between records

// The circular orbit's inertial position at `t` (GPS s), turned Earth-fixed
// by the Earth's rotation since kFirstEpoch, plus `shift(t, r, v)` (m), given the
// Earth-fixed position and inertial-sense velocity there.
using Shift = std::function<void(double t, const double r[3], const double v[3], double out[3])>;
void orbit_at(double t, double r[3], double v_inertial[3]) {
  const double u = kMeanMotion * (t - kFirstEpoch);
  const double in[3] = {kRadius * std::cos(u), kRadius * std::sin(u) * std::cos(kInclination),
                        kRadius * std::sin(u) * std::sin(kInclination)};
  const double speed = kRadius * kMeanMotion;
  const double vin[3] = {-speed * std::sin(u), speed * std::cos(u) * std::cos(kInclination),
                         speed * std::cos(u) * std::sin(kInclination)};
  const double theta = kEarthRotationRadPerS * (t - kFirstEpoch);
  const double c = std::cos(theta), s = std::sin(theta);
  r[0] = c * in[0] + s * in[1];
  r[1] = -s * in[0] + c * in[1];
  r[2] = in[2];
  v_inertial[0] = c * vin[0] + s * vin[1];
  v_inertial[1] = -s * vin[0] + c * vin[1];
  v_inertial[2] = vin[2];
}

OrbitTable make_orbit(double first, double last, const Shift& shift = nullptr) {
  OrbitTable table;
  for (double t = first; t <= last; t += kStep) {
    double r[3], v[3], d[3] = {0.0, 0.0, 0.0};
    orbit_at(t, r, v);
    if (shift) shift(t, r, v, d);
    table.append(t, r[0] + d[0], r[1] + d[1], r[2] + d[2]);
  }
  return table;
}

// Every epoch of the comparison, in order.
std::vector<ComparedEpoch> compare_all(const OrbitTable& reference, const OrbitTable& other, VelocityFrame frame,
                                   const ReferenceEpochs& epochs = {}, int threads = 1) {
  std::vector<ComparedEpoch> all;
  PairSettings settings;
  settings.frame = frame;
  settings.threads = threads;
  compare_pair(reference, other, epochs, settings,
               [&](std::span<const ComparedEpoch> block, const TextBuffer*) { all.insert(all.end(), block.begin(), block.end()); });
  return all;
}

constexpr double kDay = 86400.0;

// A difference of known kind, and where it must show.
struct InjectedCase {
  const char* name;
  VelocityFrame frame;
  Shift shift;
  double radial, along_track, cross_track;  // m, expected at every epoch
  double tolerance;                         // m: positions of 7e6 m step by 1e-9 m
};

TEST(SourceComparison, InjectedDifferencesComeBackInTheirComponent) {
  const auto unit = [](const double a[3], double out[3]) {
    const double n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    for (int k = 0; k < 3; ++k) out[k] = a[k] / n;
  };
  const auto normal = [&](const double r[3], const double v[3], double out[3]) {
    const double h[3] = {r[1] * v[2] - r[2] * v[1], r[2] * v[0] - r[0] * v[2], r[0] * v[1] - r[1] * v[0]};
    unit(h, out);
  };
  const std::vector<InjectedCase> cases = {
      {"radial 25 mm, Earth-fixed frame", VelocityFrame::kEarthFixed,
       [&](double, const double r[3], const double*, double d[3]) {
         unit(r, d);
         for (int k = 0; k < 3; ++k) d[k] *= 0.025;
       },
       0.025, 0.0, 0.0, 1e-8},
      {"radial 25 mm, inertial frame", VelocityFrame::kInertial,
       [&](double, const double r[3], const double*, double d[3]) {
         unit(r, d);
         for (int k = 0; k < 3; ++k) d[k] *= 0.025;
       },
       0.025, 0.0, 0.0, 1e-8},
      {"40 mm along the inertial normal, inertial frame", VelocityFrame::kInertial,
       [&](double, const double r[3], const double v[3], double d[3]) {
         normal(r, v, d);
         for (int k = 0; k < 3; ++k) d[k] *= 0.040;
       },
       0.0, 0.0, 0.040, 1e-7},
  };
  const OrbitTable reference = make_orbit(kFirstEpoch, kFirstEpoch + kDay / 4);
  for (const InjectedCase& c : cases) {
    const OrbitTable other = make_orbit(kFirstEpoch, kFirstEpoch + kDay / 4, c.shift);
    const std::vector<ComparedEpoch> epochs = compare_all(reference, other, c.frame);
    ASSERT_EQ(epochs.size(), reference.t.size()) << c.name;
    for (const ComparedEpoch& e : epochs) {
      ASSERT_EQ(e.status, PairEpochStatus::kCompared) << c.name;
      EXPECT_NEAR(e.radial, c.radial, c.tolerance) << c.name << " at " << e.index;
      EXPECT_NEAR(e.along_track, c.along_track, c.tolerance) << c.name << " at " << e.index;
      EXPECT_NEAR(e.cross_track, c.cross_track, c.tolerance) << c.name << " at " << e.index;
    }
  }
}

// A time offset is an along-track difference in the Earth-fixed frame; in
// the inertial one it turns by some 4 degrees into the cross-track, most
// at the equator, not at all at the turning points of the ground track.
TEST(SourceComparison, TheTwoFramesDifferByUpToFourDegrees) {
  constexpr double kLate = 1e-3;  // s
  const OrbitTable reference = make_orbit(kFirstEpoch, kFirstEpoch + kDay / 4);
  OrbitTable other;
  for (double t = kFirstEpoch; t <= kFirstEpoch + kDay / 4; t += kStep) {
    double r[3], v[3];
    orbit_at(t - kLate, r, v);
    other.append(t, r[0], r[1], r[2]);
  }
  double largest_angle = 0.0, smallest_angle = 1.0;
  const std::vector<ComparedEpoch> fixed = compare_all(reference, other, VelocityFrame::kEarthFixed);
  const std::vector<ComparedEpoch> inertial = compare_all(reference, other, VelocityFrame::kInertial);
  ASSERT_EQ(fixed.size(), inertial.size());
  for (std::size_t i = 0; i < fixed.size(); ++i) {
    const ComparedEpoch& f = fixed[i];
    const ComparedEpoch& e = inertial[i];
    ASSERT_EQ(f.status, PairEpochStatus::kCompared);
    ASSERT_EQ(e.status, PairEpochStatus::kCompared);
    // Some 7 m along the Earth-fixed track, nothing across it; the radial
    // part is second order.
    EXPECT_NEAR(f.along_track, -f.along_speed * kLate, 1e-4 * std::fabs(f.along_track)) << i;
    EXPECT_LT(std::fabs(f.cross_track), 1e-6) << i;
    // The same vector, turned about the radial.
    EXPECT_NEAR(std::hypot(e.along_track, e.cross_track), std::fabs(f.along_track), 1e-6) << i;
    const double angle = std::atan2(std::fabs(e.cross_track), std::fabs(e.along_track));
    largest_angle = std::max(largest_angle, angle);
    smallest_angle = std::min(smallest_angle, angle);
  }
  // atan(517.7 sin 66 / (7521 - 517.7 cos 66)): the rotation's 517.7 m/s at
  // 7100 km against the inertial speed, at the equator.
  EXPECT_NEAR(largest_angle * 180.0 / kPi, 3.70, 0.02);
  EXPECT_LT(smallest_angle * 180.0 / kPi, 0.1);
}

// The argument of latitude: 0 at the ascending node, 90 at the northern
// turning point, increasing with the orbit.
TEST(SourceComparison, ArgumentOfLatitudeFollowsTheOrbit) {
  const OrbitTable reference = make_orbit(kFirstEpoch, kFirstEpoch + kDay / 8);
  for (const ComparedEpoch& e : compare_all(reference, reference, VelocityFrame::kEarthFixed)) {
    const double u = std::fmod(kMeanMotion * (gps_from_tai(e.tai) - kFirstEpoch) * 180.0 / kPi, 360.0);
    const double off = std::remainder(e.argument_of_latitude - u, 360.0);
    EXPECT_NEAR(off, 0.0, 1e-7) << e.index;
    EXPECT_GE(e.argument_of_latitude, 0.0);
    EXPECT_LT(e.argument_of_latitude, 360.0);
    EXPECT_EQ(e.norm, 0.0) << "a table against itself at its records is the same position";
  }
}

// Epochs outside the other source, across a hole in it or in the reference
// are skipped for their reason; every other epoch is compared. Where the
// other source holds a record, a hole in its window does not matter: it is
// not interpolated there.
TEST(SourceComparison, CoverageAndHolesSkipTheirEpochs) {
  const OrbitTable reference = make_orbit(kFirstEpoch, kFirstEpoch + 3000.0);  // 101 records
  OrbitTable other = make_orbit(kFirstEpoch + 600.0, kFirstEpoch + 2400.0);    // records 20 to 80
  // A hole of 5 records (an interval of 6 steps) from 1500 s on.
  OrbitTable holed;
  for (std::int32_t i = 0; i < other.size(); ++i) {
    if (other.t[i] > kFirstEpoch + 1500.0 && other.t[i] < kFirstEpoch + 1680.0) continue;
    holed.append(other.t[i], other.x[i], other.y[i], other.z[i]);
  }
  PairStatistics statistics;
  const std::vector<ComparedEpoch> epochs = compare_all(reference, holed, VelocityFrame::kEarthFixed);
  statistics.add(epochs);
  const auto& n = statistics.counts();
  EXPECT_EQ(n[static_cast<int>(PairEpochStatus::kBeforeOther)], 20u);
  EXPECT_EQ(n[static_cast<int>(PairEpochStatus::kAfterOther)], 20u);
  // The hole's own epochs, which only an interpolation across it would give.
  EXPECT_EQ(n[static_cast<int>(PairEpochStatus::kOtherGap)], 5u);
  EXPECT_EQ(statistics.epochs(), 101u);
  EXPECT_EQ(n[0] + n[1] + n[2] + n[3], 101u);
  // Between its records the other source is interpolated: the epochs whose
  // window spans the hole are skipped, some around it on either side.
  const std::vector<ComparedEpoch> between = compare_all(reference, holed, VelocityFrame::kEarthFixed,
                                                     grid_epochs(reference, 7.0));
  std::size_t other_gap = 0;
  for (const ComparedEpoch& e : between) other_gap += e.status == PairEpochStatus::kOtherGap;
  EXPECT_GT(other_gap, 180u / 7);
  EXPECT_LT(other_gap, (180u + 2 * 4 * 30) / 7 + 2);
  // The reference's own hole skips the epochs whose window spans it: its
  // velocity would come across the hole.
  const std::vector<ComparedEpoch> reversed = compare_all(holed, reference, VelocityFrame::kEarthFixed);
  std::size_t reference_gap = 0;
  for (const ComparedEpoch& e : reversed) reference_gap += e.status == PairEpochStatus::kReferenceGap;
  EXPECT_GE(reference_gap, 2u);
}

TEST(SourceComparison, GridEpochsAreWholeMultiplesWithinTheSpan) {
  const OrbitTable reference = make_orbit(kFirstEpoch + 0.5, kFirstEpoch + 600.5);
  const ReferenceEpochs grid = grid_epochs(reference, 7.0);
  ASSERT_FALSE(grid.grid.empty());
  for (const double t : grid.grid) {
    const double tai = tai_from_gps(t);
    EXPECT_EQ(std::fmod(tai, 7.0), 0.0) << tai;
    EXPECT_GE(t, reference.t.front());
    EXPECT_LE(t, reference.t.back());
  }
  EXPECT_EQ(grid.grid.size(), 86u);  // 600 s of 7 s steps
  const OrbitTable shifted = make_orbit(kFirstEpoch, kFirstEpoch + 900.0, [](double, const double*, const double*, double d[3]) {
    d[0] = 0.001;
  });
  for (const ComparedEpoch& e : compare_all(reference, shifted, VelocityFrame::kEarthFixed, grid)) {
    ASSERT_EQ(e.status, PairEpochStatus::kCompared);
    EXPECT_NEAR(e.norm, 0.001, 1e-7);
  }
}

// The blocks come to the sink in order whatever the threads: the same sums
// to the bit, and the same rows.
TEST(SourceComparison, ThreadsGiveTheSameFiguresToTheBit) {
  const OrbitTable reference = make_orbit(kFirstEpoch, kFirstEpoch + 2 * kDay);  // 5761 records
  const OrbitTable other = make_orbit(kFirstEpoch, kFirstEpoch + 2 * kDay, [](double t, const double*, const double*, double d[3]) {
    d[0] = 0.01 * std::sin(t / 1000.0);
    d[2] = 0.003;
  });
  ReferenceEpochs dense = grid_epochs(reference, 1.0);  // 172801 epochs: several blocks
  std::vector<double> rms;
  std::vector<std::string> rows;
  for (const int threads : {1, 3, 6}) {
    PairStatistics statistics;
    std::string text;
    PairSettings settings;
    settings.threads = threads;
    settings.rows = true;
    compare_pair(reference, other, dense, settings, [&](std::span<const ComparedEpoch> block, const TextBuffer* r) {
      statistics.add(block);
      text.append(r->data(), r->size());
    });
    rms.push_back(statistics.whole()[kRadial].rms());
    rows.push_back(text);
  }
  EXPECT_EQ(rms[0], rms[1]);
  EXPECT_EQ(rms[0], rms[2]);
  EXPECT_EQ(rows[0], rows[1]);
  EXPECT_EQ(rows[0], rows[2]);
}

}  // namespace
