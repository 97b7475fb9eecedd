// Cartesian to geodetic conversion: exact values on the axes and poles, the
// failure messages, non-convergence, and agreement with GeographicLib.
#include "numerics/xyz2gd.hpp"

#include <GeographicLib/Geocentric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;  // rad/deg
constexpr double kWgs84A = 6378137.0;                   // m
constexpr double kWgs84F = 1.0 / 298.257223563;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kUntouched = -12345.5;

struct Geodetic {
  int status;
  double lat, lon, h;
};

Geodetic convert(double x, double y, double z, double a = kWgs84A, double f = kWgs84F) {
  Geodetic g{0, kUntouched, kUntouched, kUntouched};
  g.status = xyz2gd(&g.lat, &g.lon, &g.h, x, y, z, Ellipsoid{a, f});
  return g;
}

struct AxisCase {
  std::string name;
  double x, y, z, a, f;
  double lat, lon, h;  // expected exactly
};

TEST(Xyz2gd, AxesAndPolesExactly) {
  const double b = (1.0 - kWgs84F) * kWgs84A;  // semi-minor axis, as the pole branch forms it
  const std::vector<AxisCase> cases = {
      {"equator, +x, 100 m up", kWgs84A + 100.0, 0.0, 0.0, kWgs84A, kWgs84F, 0.0, 0.0, 100.0},
      {"equator, -y", 0.0, -(kWgs84A + 100.0), 0.0, kWgs84A, kWgs84F, 0.0, -90.0, 100.0},
      {"equator, +y", 0.0, kWgs84A + 100.0, 0.0, kWgs84A, kWgs84F, 0.0, 90.0, 100.0},
      {"equator, -x: 180, not -180", -(kWgs84A + 100.0), 0.0, 0.0, kWgs84A, kWgs84F, 0.0, 180.0, 100.0},
      {"equator, -x, y = -0", -(kWgs84A + 100.0), -0.0, 0.0, kWgs84A, kWgs84F, 0.0, 180.0, 100.0},
      {"above the north pole", 0.0, 0.0, 7.0e6, kWgs84A, kWgs84F, 90.0, 0.0, 7.0e6 - b},
      {"below the south pole", 0.0, 0.0, -7.0e6, kWgs84A, kWgs84F, -90.0, 0.0, 7.0e6 - b},
      {"inside, at the north pole", 0.0, 0.0, 1.0e6, kWgs84A, kWgs84F, 90.0, 0.0, 1.0e6 - b},
      {"sphere: geocentric latitude, distance - a", 3.0e6, 4.0e6, 12.0e6, 6.0e6, 0.0,
       std::atan(12.0 / 5.0) / kRadiansPerDegree, std::atan2(4.0, 3.0) / kRadiansPerDegree, 7.0e6},
  };
  for (const AxisCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Geodetic g = convert(c.x, c.y, c.z, c.a, c.f);
    EXPECT_EQ(g.status, 0);
    EXPECT_EQ(g.lat, c.lat);
    EXPECT_EQ(g.lon, c.lon);
    EXPECT_EQ(g.h, c.h);
  }
  const Geodetic inside = convert(3.0e6, -2.0e6, 4.0e6);  // 5385 km from the centre, surface near 6370 km
  EXPECT_EQ(inside.status, 0);
  EXPECT_LT(inside.h, -9.0e5);
}

struct FailureCase {
  std::string name;
  double x, y, z, f;
  std::string err;
  bool outputs_written;
};

TEST(Xyz2gd, RejectedInputsAndTheirMessages) {
  const std::string bounds = "ERROR: xyz2gd - Error with bounds of latitude\n";
  const std::vector<FailureCase> cases = {
      {"negative flattening", 7.0e6, 0.0, 0.0, -1e-3, "ERROR: xyz2gd - Flattening must be >= 0.0", false},
      {"origin", 0.0, 0.0, 0.0, kWgs84F, "ERROR: xyz2gd - Error all three components are equal to zero\n", false},
      {"NaN x", kNaN, 1.0e6, 1.0e6, kWgs84F, bounds, true},
      {"NaN z", 7.0e6, 1.0e6, kNaN, kWgs84F, bounds, true},
      {"NaN z on a sphere", 7.0e6, 1.0e6, kNaN, 0.0, bounds, true},
      {"NaN flattening", 7.0e6, 1.0e6, 1.0e6, kNaN, bounds, true},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    const Geodetic g = convert(c.x, c.y, c.z, kWgs84A, c.f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    EXPECT_EQ(g.status, 1);
    if (c.outputs_written) {
      EXPECT_TRUE(std::isnan(g.lat));
    } else {
      EXPECT_EQ(g.lat, kUntouched);
      EXPECT_EQ(g.lon, kUntouched);
      EXPECT_EQ(g.h, kUntouched);
    }
  }
}

// At 1e20 m one unit in the last place of a coordinate is some 16 km, far
// above the 6.4e-8 m residual bound: the iteration can never settle.
TEST(Xyz2gdDeathTest, NonConvergenceEndsTheProcess) {
  EXPECT_EXIT(convert(1.0e20, 0.0, 1.0e20), testing::ExitedWithCode(1),
              "^ERROR: xyz2gd - Does not converge on latitude and height\n$");
}

// Largest differences from GeographicLib's Geocentric::Reverse over a set
// of WGS84 points.
struct Disagreement {
  double lat = 0.0, lon = 0.0, h = 0.0;  // deg, deg, m
  long points = 0;

  void add(double x, double y, double z) {
    static const GeographicLib::Geocentric wgs84(kWgs84A, kWgs84F);
    double lat_ref, lon_ref, h_ref;
    wgs84.Reverse(x, y, z, lat_ref, lon_ref, h_ref);
    const Geodetic g = convert(x, y, z);
    ASSERT_EQ(g.status, 0) << x << " " << y << " " << z;
    ASSERT_GE(g.lat, -90.0);
    ASSERT_LE(g.lat, 90.0);
    ASSERT_GT(g.lon, -180.0);
    ASSERT_LE(g.lon, 180.0);
    double dlon = std::fabs(g.lon - lon_ref);
    if (dlon > 180.0) {
      dlon = 360.0 - dlon;  // -180 and 180 are one meridian
    }
    if (std::hypot(x, y) > 1e-3) {  // longitude is meaningless at the poles
      lon = std::max(lon, dlon);
    }
    lat = std::max(lat, std::fabs(g.lat - lat_ref));
    h = std::max(h, std::fabs(g.h - h_ref));
    ++points;
  }
};

TEST(Xyz2gd, AgreesWithGeographicLibOnWgs84) {
  const GeographicLib::Geocentric wgs84(kWgs84A, kWgs84F);
  Disagreement worst;
  const std::vector<double> lats = {-90.0, -89.9999999, -89.999, -89.0, -75.0, -45.0, -30.0, -1.0,
                                    -1e-9, 0.0, 1e-9, 1e-3, 10.0, 44.5, 60.0, 88.0, 89.9999999, 90.0};
  const std::vector<double> lons = {-180.0, -179.9999999, -135.0, -90.0, -45.0, -1e-9, 0.0,
                                    1e-9, 30.0, 90.0, 135.0, 179.9999999, 180.0};
  const std::vector<double> heights = {-5.0e3, -1.0, 0.0, 1.0, 1.3e6, 8.0e5, 2.02e7, 3.5786e7, 4.0e7};
  for (double lat : lats) {
    for (double lon : lons) {
      for (double h : heights) {
        double x, y, z;
        wgs84.Forward(lat, lon, h, x, y, z);
        worst.add(x, y, z);
      }
    }
  }
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 100000; ++i) {
    const double lat = std::asin(2.0 * unit(rng) - 1.0) / kRadiansPerDegree;
    const double lon = 360.0 * unit(rng) - 180.0;
    const double h = -5.0e3 + 4.0005e7 * unit(rng) * unit(rng);  // denser at low heights
    double x, y, z;
    wgs84.Forward(lat, lon, h, x, y, z);
    worst.add(x, y, z);
  }
  std::printf("xyz2gd - GeographicLib over %ld points: latitude %.3g deg, longitude %.3g deg, height %.3g m\n",
              worst.points, worst.lat, worst.lon, worst.h);
  EXPECT_LE(worst.lat, 1e-10);
  EXPECT_LE(worst.lon, 1e-10);
  EXPECT_LE(worst.h, 1e-6);
}

}  // namespace
