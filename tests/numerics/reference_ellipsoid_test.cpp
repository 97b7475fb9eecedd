// The reference ellipsoids "-ellipsoid" takes: the named ones against
// GeographicLib's constants, the A,INVF spelling and what it refuses, and
// when two ellipsoids count as the same.
#include "numerics/reference_ellipsoid.hpp"

#include <GeographicLib/Constants.hpp>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(ReferenceEllipsoid, NamesGiveTheDefiningNumbers) {
  const struct {
    const char* name;
    double a;  // m
    double f;
  } cases[] = {
      {"wgs84", GeographicLib::Constants::WGS84_a(), GeographicLib::Constants::WGS84_f()},
      // GRS80 is defined by J2; its flattening is derived (Moritz 1980), to 12 digits.
      {"grs80", GeographicLib::Constants::GRS80_a(), 1.0 / 298.257222101},
      {"topex", 6378136.3, 1.0 / 298.257},
  };
  for (const auto& c : cases) {
    const std::optional<Ellipsoid> e = parse_ellipsoid(c.name);
    ASSERT_TRUE(e.has_value()) << c.name;
    EXPECT_EQ(e->semi_major_axis, c.a) << c.name;
    EXPECT_EQ(e->flattening, c.f) << c.name;
    EXPECT_STREQ(e->name, c.name);
  }
  EXPECT_EQ(named_ellipsoid_names(), "wgs84, grs80, topex");
}

TEST(ReferenceEllipsoid, NumbersAreTakenWholeOrNotAtAll) {
  // A name and its numbers give the same double: one division each.
  const std::optional<Ellipsoid> numbers = parse_ellipsoid("6378137,298.257223563");
  ASSERT_TRUE(numbers.has_value());
  EXPECT_EQ(numbers->semi_major_axis, 6378137.0);
  EXPECT_EQ(numbers->flattening, parse_ellipsoid("wgs84")->flattening);
  EXPECT_EQ(numbers->name, nullptr);
  const std::optional<Ellipsoid> sphere = parse_ellipsoid("6371000,0");
  ASSERT_TRUE(sphere.has_value());
  EXPECT_EQ(sphere->flattening, 0.0);
  EXPECT_TRUE(parse_ellipsoid("6.3781363e6,298.257").has_value());

  for (const char* text : {"", "WGS84", "wgs84 ", "6378137", "6378137,", ",298.257", "6378137,298.257,1",
                           "6378137 ,298.257", "6378137, 298.257", "0,298.257", "-6378137,298.257",
                           "6378137,0.5", "6378137,1", "6378137,-298.257", "nan,298.257", "inf,298.257",
                           "6378137,inf", "6378137;298.257", "6378137,298.257x"}) {
    EXPECT_FALSE(parse_ellipsoid(text).has_value()) << '"' << text << '"';
  }
}

TEST(ReferenceEllipsoid, DifferOnlyBeyondAMicrometreOfHeight) {
  const double a = 6378136.3;
  const double f = 1.0 / 298.257;
  // The decimal flattening a product writes, against the division.
  EXPECT_FALSE(ellipsoids_differ(a, 0.0033528131778969, a, f));
  EXPECT_FALSE(ellipsoids_differ(a, f, a + 0.9e-6, f));
  EXPECT_TRUE(ellipsoids_differ(a, f, a + 1.1e-6, f));
  // a * df = 1.1e-6 m.
  EXPECT_TRUE(ellipsoids_differ(a, f, a, f + (1.1e-6 / a)));
  EXPECT_FALSE(ellipsoids_differ(a, f, a, f + (0.9e-6 / a)));
  EXPECT_TRUE(ellipsoids_differ(6378137.0, 1.0 / 298.257223563, a, f));
  // A stated ellipsoid of nonsense differs from every one.
  EXPECT_TRUE(ellipsoids_differ(std::nan(""), f, a, f));
  EXPECT_TRUE(ellipsoids_differ(a, std::nan(""), a, f));
}

TEST(ReferenceEllipsoid, FiguresForMessages) {
  EXPECT_EQ(ellipsoid_figures(6378137.0, 1.0 / 298.257223563), "6378137.0000 m, 1/f 298.257223563");
  EXPECT_EQ(ellipsoid_figures(6371000.0, 0.0), "6371000.0000 m, a sphere");
}

}  // namespace
