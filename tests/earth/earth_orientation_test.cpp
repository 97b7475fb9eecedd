// The interpolation of the Earth's orientation between its daily values:
// exact for a cubic, refused outside the table, and its error measured on
// the real 14 C04 series (the figures of earth/earth_orientation.hpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "earth/earth_orientation.hpp"
#include "earth/earth_orientation_file.hpp"
#include "numerics/intlagrange.hpp"
#include "time/gps_tai.hpp"
#include "time/leap_seconds.hpp"
#include "time/tai_text.hpp"

namespace quelmar_test {
namespace {

const char* const kRealC04 = "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now";
constexpr double kArcsec = 4.848136811095359935899141e-6;  // rad
constexpr double kDay = 86400.0;

// A table of `days` daily values from the epoch `start`, each parameter a
// cubic of the days since `start` (with different coefficients).
EarthOrientationTable cubic_table(double start, int days) {
  EarthOrientationTable table;
  table.path = "cubic.eop";
  for (int i = 0; i < days; ++i) {
    const double d = i;
    table.append(start + d * kDay, -33.4 + 1e-3 * d - 2e-5 * d * d + 3e-7 * d * d * d, 0.1 + 0.002 * d * d,
                 0.3 - 0.001 * d * d * d, 1e-4 * d, -2e-4 + 5e-6 * d * d);
  }
  return table;
}

TEST(EarthOrientationInterpolation, IsExactForACubicAndGivesRadians) {
  const double start = 272548800.0;  // 2008-08-22 0h UTC, GPS s
  const EarthOrientationTable table = cubic_table(start, 12);
  for (const double d : {0.0, 0.25, 1.0, 4.5, 7.875, 10.9, 11.0}) {
    EarthOrientation eo;
    std::string fault;
    ASSERT_TRUE(earth_orientation_at(table, start + d * kDay, &eo, &fault)) << fault;
    EXPECT_NEAR(eo.ut1_minus_tai, -33.4 + 1e-3 * d - 2e-5 * d * d + 3e-7 * d * d * d, 1e-12) << d;
    EXPECT_NEAR(eo.xp, (0.1 + 0.002 * d * d) * kArcsec, 1e-17) << d;
    EXPECT_NEAR(eo.yp, (0.3 - 0.001 * d * d * d) * kArcsec, 1e-17) << d;
    EXPECT_NEAR(eo.dx, 1e-4 * d * kArcsec, 1e-19) << d;
    EXPECT_NEAR(eo.dy, (-2e-4 + 5e-6 * d * d) * kArcsec, 1e-19) << d;
  }
}

TEST(EarthOrientationInterpolation, RefusesAnEpochOutsideTheTable) {
  const double start = 272548800.0;
  const EarthOrientationTable table = cubic_table(start, 12);
  const std::string covers = ", which covers " + tai_text(tai_from_gps(start)) + " to " +
                             tai_text(tai_from_gps(start + 11 * kDay));
  for (const double epoch : {start - 0.5, start + 11 * kDay + 0.5, std::nan("")}) {
    EarthOrientation eo;
    eo.xp = 7.0;
    std::string fault;
    EXPECT_FALSE(earth_orientation_at(table, epoch, &eo, &fault));
    EXPECT_EQ(fault, tai_text(tai_from_gps(epoch)) + " lies outside the Earth orientation file cubic.eop" + covers);
    EXPECT_EQ(eo.xp, 7.0);
  }
  std::string fault;
  EarthOrientation eo;
  EXPECT_FALSE(earth_orientation_at(cubic_table(start, 3), start + kDay, &eo, &fault));
  EXPECT_EQ(fault, "The Earth orientation file cubic.eop holds 3 daily values: the interpolation needs at least 4");
}

// What an error of UT1 (s) and of the pole (arcsec) moves a satellite 7000 km
// from the geocentre by, mm: the Earth's rotation rate times the radius, and
// the angle times the radius.
constexpr double kRadiusMm = 7.0e9;
constexpr double kEarthRotationRate = 7.292115e-5;  // rad/s
double ut1_mm(double seconds) { return std::fabs(seconds) * kEarthRotationRate * kRadiusMm; }
double pole_mm(double arcsec) { return std::fabs(arcsec) * kArcsec * kRadiusMm; }

// The largest and the root mean square of a set of errors, mm.
struct ErrorFigures {
  double largest = 0.0;
  double sum_of_squares = 0.0;
  int count = 0;
  void add(double mm) {
    largest = std::max(largest, mm);
    sum_of_squares += mm * mm;
    ++count;
  }
  double rms() const { return std::sqrt(sum_of_squares / count); }
};

TEST(EarthOrientationInterpolation, ErrsByAMillimetreAtTheSatelliteBetweenTheRealDailyValues) {
  if (!std::filesystem::exists(kRealC04)) GTEST_SKIP() << kRealC04 << " is absent (python3-astropy)";
  EarthOrientationTable table;
  std::string fault;
  ASSERT_TRUE(read_earth_orientation_file(kRealC04, builtin_leap_seconds(), &table, &fault)) << fault;
  // At noon of every day from 2010-01-01 on, the cubic against the
  // polynomial through the eight days around it, whose own error is far
  // smaller: their difference is the cubic's error. A straight line between
  // the two days beside it is measured too.
  const double from = 315575985.0;  // 2010-01-01 0h UTC, GPS s
  const std::int32_t n = static_cast<std::int32_t>(table.size());
  ErrorFigures cubic_ut1, cubic_pole, linear_ut1, linear_pole;
  for (std::size_t i = 3; i + 5 < table.size(); ++i) {
    if (table.t[i] < from) continue;
    const double noon = (table.t[i] + table.t[i + 1]) / 2;
    EarthOrientation eo;
    ASSERT_TRUE(earth_orientation_at(table, noon, &eo, &fault)) << fault;
    double ut1 = 0.0, xp = 0.0, yp = 0.0;
    ASSERT_EQ(intlagrange(&ut1, n, table.t.data(), table.ut1_minus_tai.data(), 7, 0, noon, nullptr), kLagrangeOk);
    ASSERT_EQ(intlagrange(&xp, n, table.t.data(), table.xp.data(), 7, 0, noon, nullptr), kLagrangeOk);
    ASSERT_EQ(intlagrange(&yp, n, table.t.data(), table.yp.data(), 7, 0, noon, nullptr), kLagrangeOk);
    cubic_ut1.add(ut1_mm(eo.ut1_minus_tai - ut1));
    cubic_pole.add(std::max(pole_mm(eo.xp / kArcsec - xp), pole_mm(eo.yp / kArcsec - yp)));
    linear_ut1.add(ut1_mm((table.ut1_minus_tai[i] + table.ut1_minus_tai[i + 1]) / 2 - ut1));
    linear_pole.add(std::max(pole_mm((table.xp[i] + table.xp[i + 1]) / 2 - xp),
                             pole_mm((table.yp[i] + table.yp[i + 1]) / 2 - yp)));
  }
  std::printf("error at 7000 km at noon, %d days: cubic UT1 %.2f mm rms, %.2f mm at most; pole %.2f, %.2f; "
              "linear UT1 %.2f, %.2f; pole %.2f, %.2f\n",
              cubic_ut1.count, cubic_ut1.rms(), cubic_ut1.largest, cubic_pole.rms(), cubic_pole.largest,
              linear_ut1.rms(), linear_ut1.largest, linear_pole.rms(), linear_pole.largest);
  EXPECT_LT(cubic_ut1.rms(), 1.0);
  EXPECT_LT(cubic_ut1.largest, 6.0);
  EXPECT_LT(cubic_pole.rms(), 1.0);
  EXPECT_LT(cubic_pole.largest, 2.0);
  EXPECT_GT(linear_ut1.rms(), 5 * cubic_ut1.rms());
}

}  // namespace
}  // namespace quelmar_test
