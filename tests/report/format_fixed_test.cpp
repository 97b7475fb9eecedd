// The fast formatter against snprintf, on millions of random values and on
// the values where fixed-point printing goes wrong: ties, carries into a new
// digit, negative zero, the fill value, non-finite and huge values.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "report/format_fixed.hpp"

namespace {

// The report's columns (width and precision), and the "%f" of its warnings.
struct Column {
  int width;
  int precision;
  char* (*format)(char*, double);
};
constexpr Column kColumns[] = {{18, 6, format_fixed<18, 6>},
                               {12, 6, format_fixed<12, 6>},
                               {15, 3, format_fixed<15, 3>},
                               {0, 6, format_fixed<0, 6>}};

std::string reference(double v, int width, int precision) {
  char text[512];
  const int n = std::snprintf(text, sizeof text, "%*.*f", width, precision, v);
  return std::string(text, static_cast<std::size_t>(n));
}

std::string fast(double v, const Column& c) {
  char text[512];
  char* end = c.format(text, v);
  return std::string(text, end);
}

// Compares both formatters on `v` in every column; returns the number of mismatches.
int mismatches(double v) {
  int bad = 0;
  for (const Column c : kColumns) {
    const std::string want = reference(v, c.width, c.precision);
    const std::string got = fast(v, c);
    if (got != want) {
      ADD_FAILURE() << std::hexfloat << v << ": got [" << got << "] want [" << want << "]";
      ++bad;
    }
  }
  return bad;
}

TEST(FormatFixed, AdversarialValues) {
  std::vector<double> values = {
      0.0, -0.0, 1e-300, -1e-300, 5e-324, -5e-324, 4e-7, -4e-7, 5e-7, -5e-7, 5.000000000000001e-7,
      4.9999999999999996e-7, 0.0005, 0.0015, 0.0025, -0.0005, 0.5, 1.5, 2.5,
      1.0 / 128, 3.0 / 128, -5.0 / 128,  // exact ties at six decimals
      0.0625, 0.1875, 0.03125,             // exact ties at three decimals
      0.9999995, 9.9999995, 99.9999995, 999999.9999995, 9999999.9999996, 99999.9995, 999999999999.9995,
      9999999999.0, -9999999999.0, 1e10, 1e12, 1e13, 1e15, 1.8446744073709552e13, 1.8446744073709552e19,
      1e19, 1e20, 1e22, 1e100, 1.7976931348623157e308, -1.7976931348623157e308,
      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
      2147483647.0, -2147483648.0, 0.1, 0.2, 0.3, 1300000.0, 6378137.0, 359.9999995, 359.99999949999998,
      -90.0, 180.0, 51.123456500000001, 4503599627370496.5, 9007199254740993.0,
      99999999.9999995, 99999999.9995, 1e8, -1e8, 9999999999999998.0, 1e16, 1e17, 1e18,  // digit-block edges
  };
  // Every value just around the ties and carries above.
  const std::size_t base = values.size();
  for (std::size_t i = 0; i < base; ++i) {
    values.push_back(std::nextafter(values[i], INFINITY));
    values.push_back(std::nextafter(values[i], -INFINITY));
  }
  int bad = 0;
  for (double v : values) bad += mismatches(v);
  EXPECT_EQ(bad, 0);
}

TEST(FormatFixed, MillionsOfRandomValues) {
  std::mt19937_64 rng(20261214);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-30, 45);
  int bad = 0;
  // Magnitudes from 1e-9 to 3e13 in every decade, and random bit patterns.
  for (int i = 0; i < 1000000 && bad < 20; ++i) {
    bad += mismatches(std::ldexp(uniform(rng), exponent(rng)));
    bad += mismatches(std::bit_cast<double>(rng()));
  }
  // Values on the decimal grid of each precision and halfway between, as a
  // product's packed values are.
  std::uniform_int_distribution<std::int64_t> grid(-4000000000000LL, 4000000000000LL);
  for (int i = 0; i < 500000 && bad < 20; ++i) {
    const double k = static_cast<double>(grid(rng));
    bad += mismatches(k * 1e-6);
    bad += mismatches((k + 0.5) * 1e-6);
    bad += mismatches(k * 1e-4 + 1300000.0);
    bad += mismatches((k + 0.5) / 1000.0);
  }
  EXPECT_EQ(bad, 0);
}

TEST(FormatFixed, IntegersLikePrintf) {
  for (std::int32_t v : {0, 1, -1, 9, 10, 99999, 100000, 999999, 1000000, -99999, -100000, 1234567890,
                         std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}) {
    char want[32];
    const int n = std::snprintf(want, sizeof want, "%6d", v);
    char got[32];
    char* end = format_int(got, v, 6);
    EXPECT_EQ(std::string(got, end), std::string(want, static_cast<std::size_t>(n))) << v;
  }
}

}  // namespace
