// Geodetic to Cartesian conversion: agreement with GeographicLib, and the
// round trip through xyz2gd.
#include "numerics/gd2xyz.hpp"

#include <GeographicLib/Geocentric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "numerics/xyz2gd.hpp"

namespace {

constexpr double kWgs84A = 6378137.0;  // m
constexpr double kWgs84F = 1.0 / 298.257223563;

TEST(Gd2xyz, AgreesWithGeographicLibEverywhere) {
  const GeographicLib::Geocentric wgs84(kWgs84A, kWgs84F);
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> latitude(-90.0, 90.0), longitude(-180.0, 360.0), height(-5.0e3, 4.0e7);
  double worst = 0.0;
  for (int k = 0; k < 100000; ++k) {
    // Poles, equator and the 0/180 meridians among the random points.
    const double lat = k % 10 == 0 ? (k % 20 == 0 ? 90.0 : -90.0) : (k % 10 == 1 ? 0.0 : latitude(random));
    const double lon = k % 10 == 2 ? 180.0 : longitude(random);
    const double h = height(random);
    double xyz[3];
    gd2xyz(xyz, lat, lon, h, Ellipsoid{kWgs84A, kWgs84F});
    double x, y, z;
    wgs84.Forward(lat, lon, h, x, y, z);
    worst = std::fmax(worst, std::hypot(xyz[0] - x, xyz[1] - y, xyz[2] - z));
  }
  EXPECT_LT(worst, 5e-8);  // m: a few units in the last place at 4.6e7 m
}

TEST(Gd2xyz, SphereAndRoundTripThroughXyz2gd) {
  double xyz[3];
  gd2xyz(xyz, 0.0, 90.0, 1000.0, Ellipsoid{6.0e6, 0.0});
  EXPECT_NEAR(xyz[0], 0.0, 1e-9);
  EXPECT_EQ(xyz[1], 6.001e6);
  EXPECT_EQ(xyz[2], 0.0);
  gd2xyz(xyz, 90.0, 0.0, 0.0, Ellipsoid{kWgs84A, kWgs84F});
  EXPECT_NEAR(xyz[2], (1.0 - kWgs84F) * kWgs84A, 1e-9);  // the semi-minor axis

  // A low orbit's positions, to geodetic and back.
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> latitude(-89.9, 89.9), longitude(-180.0, 180.0), height(3.0e5, 1.5e6);
  for (int k = 0; k < 10000; ++k) {
    const double lat = latitude(random), lon = longitude(random), h = height(random);
    gd2xyz(xyz, lat, lon, h, Ellipsoid{kWgs84A, kWgs84F});
    double lat2, lon2, h2;
    ASSERT_EQ(xyz2gd(&lat2, &lon2, &h2, xyz[0], xyz[1], xyz[2], Ellipsoid{kWgs84A, kWgs84F}), 0);
    double back[3];
    gd2xyz(back, lat2, lon2, h2, Ellipsoid{kWgs84A, kWgs84F});
    EXPECT_LT(std::hypot(back[0] - xyz[0], back[1] - xyz[1], back[2] - xyz[2]), 1e-7);
  }
}

}  // namespace
