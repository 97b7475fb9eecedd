// Inputs of the numerical core found by fuzzing (fuzz/fuzz_numerics.cpp)
// that once came back as a success with a height that is no number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "numerics/xyz2gd.hpp"

namespace {

constexpr double kWgs84A = 6378137.0;  // m
constexpr double kWgs84F = 1.0 / 298.257223563;
constexpr double kInf = std::numeric_limits<double>::infinity();

struct NotConvertible {
  const char* name;
  double x, y, z, a, f;
};

// A coordinate beyond about 1.3e154 overflows its square: rho and r become
// infinite, the latitude came out finite (0 for a point at 45 degrees) and
// the height infinite, and the conversion said success. Infinite inputs and
// semi-major axes went the same way.
TEST(Xyz2gdBroken, InfiniteHeightIsRejected) {
  const std::vector<NotConvertible> cases = {
      {"square overflows on a sphere", 1e200, 0.0, 0.0, kWgs84A, 0.0},
      {"square overflows on an ellipsoid", 1e200, 0.0, 0.0, kWgs84A, kWgs84F},
      {"at 45 degrees beyond the overflow", 1e200, 0.0, 1e200, kWgs84A, kWgs84F},
      {"fuzzer's point", -0x1.1ccf385ebc8ap+1023, 0.0, 0.0, 0.0, 0.0},
      {"infinite x", kInf, 1e6, 1e6, kWgs84A, kWgs84F},
      {"infinite y on a sphere", 7e6, -kInf, 0.0, kWgs84A, 0.0},
      {"infinite semi-major axis on a sphere", 7e6, 0.0, 0.0, kInf, 0.0},
  };
  for (const NotConvertible& c : cases) {
    SCOPED_TRACE(c.name);
    double lat = 0.0, lon = 0.0, h = 0.0;
    testing::internal::CaptureStderr();
    const int status = xyz2gd(&lat, &lon, &h, c.x, c.y, c.z, Ellipsoid{c.a, c.f});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: xyz2gd - Error with bounds of height\n");
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(std::isfinite(h));
  }
}

// Just below the overflow the conversion still works, and on the polar axis
// (no square of x or y) far beyond it.
TEST(Xyz2gdBroken, LargeButSquarableCoordinatesConvert) {
  double lat = 0.0, lon = 0.0, h = 0.0;
  EXPECT_EQ(xyz2gd(&lat, &lon, &h, 1e150, 0.0, 0.0, Ellipsoid{kWgs84A, 0.0}), 0);
  EXPECT_EQ(lat, 0.0);
  EXPECT_EQ(h, 1e150 - kWgs84A);
  EXPECT_EQ(xyz2gd(&lat, &lon, &h, 0.0, 0.0, 1e300, Ellipsoid{kWgs84A, kWgs84F}), 0);
  EXPECT_EQ(lat, 90.0);
  EXPECT_EQ(h, 1e300);
}

}  // namespace
