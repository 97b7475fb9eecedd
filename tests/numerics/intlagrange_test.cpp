// Lagrange interpolation: statuses, untouched outputs and kept state on
// failure, the weights' operation order, polynomial reproduction, reuse of
// kept weights, and inputs at the edge of the doubles.
#include "numerics/intlagrange.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "lagrange_test_support.hpp"

namespace {

using numerics_test::kept_weights_are;
using numerics_test::random_values;
using numerics_test::value_point_by_point;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kUntouched = -12345.5;  // sentinel in outputs that must not be written

std::vector<double> evenly_spaced(std::int32_t n, double first, double step) {
  std::vector<double> x(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    x[static_cast<std::size_t>(i)] = first + step * i;
  }
  return x;
}

struct StatusCase {
  std::string name;
  std::int32_t n;
  std::int32_t order;
  double xq;
  int status;
};

TEST(IntLagrange, StatusesAndUntouchedOutputsAndState) {
  const std::vector<double> x = evenly_spaced(20, 100.0, 10.0);
  std::mt19937_64 rng(1);
  const std::vector<double> y = random_values(x.size(), rng);
  const double below = std::nextafter(x.front(), -kInf);
  const double above = std::nextafter(x.back(), kInf);
  const std::vector<StatusCase> cases = {
      {"just below x[0]", 20, 7, below, kLagrangeBelow},
      {"just above x[n-1]", 20, 7, above, kLagrangeAbove},
      {"NaN", 20, 7, kNaN, kLagrangeBelow},
      {"+inf", 20, 7, kInf, kLagrangeBelow},
      {"-inf", 20, 7, -kInf, kLagrangeBelow},
      {"order 7 with 7 samples", 7, 7, 130.0, kLagrangeTooFew},
      {"below beats too few", 7, 7, below, kLagrangeBelow},
      {"order -1", 20, -1, 130.0, kLagrangeTooFew},
      {"order -2", 20, -2, 130.0, kLagrangeTooFew},
      {"order 20", 20, 20, 130.0, kLagrangeTooFew},
      {"order INT32_MAX", 20, std::numeric_limits<std::int32_t>::max(), 130.0, kLagrangeTooFew},
      {"order INT32_MIN", 20, std::numeric_limits<std::int32_t>::min(), 130.0, kLagrangeTooFew},
      {"no samples", 0, 0, 100.0, kLagrangeTooFew},
      {"negative count", -3, 0, 100.0, kLagrangeTooFew},
      {"xq = x[0]", 20, 7, x.front(), kLagrangeOk},
      {"xq = x[n-1]", 20, 7, x.back(), kLagrangeOk},
      {"order 7 with 8 samples", 8, 7, 135.0, kLagrangeOk},
      {"order 19", 20, 19, 135.0, kLagrangeOk},
      {"one sample, order 0", 1, 0, 100.0, kLagrangeOk},
  };
  const double key_xq = 187.5;
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    double value = kUntouched;
    double deriv = kUntouched;
    ASSERT_EQ(intlagrange(&value, 20, x.data(), y.data(), 7, 1, key_xq, &deriv), kLagrangeOk);
    value = kUntouched;
    deriv = kUntouched;
    EXPECT_EQ(intlagrange(&value, c.n, x.data(), y.data(), c.order, 1, c.xq, &deriv), c.status);
    if (c.status == kLagrangeOk) {
      EXPECT_EQ(value, value_point_by_point(c.n, x.data(), y.data(), c.order, c.xq));
      EXPECT_NE(deriv, kUntouched);
    } else {
      EXPECT_EQ(value, kUntouched);
      EXPECT_EQ(deriv, kUntouched);
      EXPECT_TRUE(kept_weights_are(x, 7, key_xq));
    }
  }
}

TEST(IntLagrange, OneSampleIsAConstant) {
  const double x[1] = {3.0};
  const double y[1] = {-42.25};
  double value = kUntouched;
  double deriv = kUntouched;
  ASSERT_EQ(intlagrange(&value, 1, x, y, 0, 1, 3.0, &deriv), kLagrangeOk);
  EXPECT_EQ(value, -42.25);
  EXPECT_EQ(deriv, 0.0);
}

// The weights are formed factor by factor in ascending order for each point
// and the value summed from 0 in ascending point order: bit-identical results
// on every kind of table, for every order, with and without the derivative.
TEST(IntLagrange, ValueBitIdenticalToThePointByPointForm) {
  std::mt19937_64 rng(99);
  for (int kind = 0; kind < 4; ++kind) {
    const std::vector<double> x = numerics_test::make_abscissae(kind, 60, rng);
    const std::vector<double> y = random_values(x.size(), rng);
    const std::vector<double> queries = numerics_test::make_queries(x, rng, 50);
    for (std::int32_t order = 0; order <= kLagrangeMaxOrder; ++order) {
      for (double xq : queries) {
        const double expected = value_point_by_point(60, x.data(), y.data(), order, xq);
        double value = kUntouched;
        double deriv = kUntouched;
        ASSERT_EQ(intlagrange(&value, 60, x.data(), y.data(), order, 1, xq, &deriv), kLagrangeOk);
        ASSERT_EQ(value, expected) << "kind " << kind << " order " << order << " xq " << xq;
        ASSERT_EQ(intlagrange(&value, 60, x.data(), y.data(), order, 3, xq, &deriv), kLagrangeOk);
        ASSERT_EQ(value, expected);
      }
    }
  }
}

// A polynomial of degree <= order is its own interpolant: value and
// derivative agree to rounding, on even and jittered 10 s tables at GPS-like
// epochs, including windows clamped at both ends of the table.
TEST(IntLagrange, ReproducesPolynomialsUpToTheOrder) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> coefficient(-1.0, 1.0);
  for (int kind = 0; kind < 2; ++kind) {
    const std::vector<double> x = numerics_test::make_abscissae(kind, 40, rng);
    const std::vector<double> queries = numerics_test::make_queries(x, rng, 50);
    const double centre = 0.5 * (x.front() + x.back());
    const double scale = 0.5 * (x.back() - x.front());
    for (std::int32_t order : {0, 1, 2, 3, 4, 7, 8, 11, 15, 19}) {
      std::vector<double> c(static_cast<std::size_t>(order) + 1);
      for (double& v : c) {
        v = 1.0e6 * coefficient(rng);
      }
      // p(x) = sum c_k u^k, u = (x - centre)/scale in [-1, 1]; |p| <= sum |c_k|.
      auto p = [&](double xv, double* dp) {
        const double u = (xv - centre) / scale;
        double value = 0.0;
        double slope = 0.0;
        for (std::size_t k = c.size(); k-- > 0;) {
          slope = slope * u + value;
          value = value * u + c[k];
        }
        *dp = slope / scale;
        return value;
      };
      double bound = 0.0;
      for (double v : c) {
        bound += std::fabs(v);
      }
      std::vector<double> y(x.size());
      double unused;
      for (std::size_t i = 0; i < x.size(); ++i) {
        y[i] = p(x[i], &unused);
      }
      for (double xq : queries) {
        double exact_slope;
        const double exact = p(xq, &exact_slope);
        double value = kUntouched;
        double deriv = kUntouched;
        ASSERT_EQ(intlagrange(&value, 40, x.data(), y.data(), order, 1, xq, &deriv), kLagrangeOk);
        EXPECT_NEAR(value, exact, 1e-10 * bound) << "kind " << kind << " order " << order << " xq " << xq;
        EXPECT_NEAR(deriv, exact_slope, 1e-10 * bound) << "kind " << kind << " order " << order << " xq " << xq;
      }
    }
  }
}

TEST(IntLagrange, ReusesKeptWeightsForAnotherOrdinateArray) {
  const std::vector<double> x = evenly_spaced(30, 0.0, 10.0);
  std::mt19937_64 rng(3);
  const std::vector<double> y1 = random_values(x.size(), rng);
  const std::vector<double> y2 = random_values(x.size(), rng);
  const double xq = 123.4;
  double v1 = kUntouched;
  double deriv = kUntouched;
  ASSERT_EQ(intlagrange(&v1, 30, x.data(), y1.data(), 7, 0, xq, &deriv), kLagrangeOk);
  EXPECT_EQ(deriv, kUntouched);  // derivflag 0 writes no derivative
  double v2 = kUntouched;
  ASSERT_EQ(intlagrange(&v2, 30, x.data(), y2.data(), 7, 0, xq, nullptr), kLagrangeOk);
  EXPECT_EQ(v2, value_point_by_point(30, x.data(), y2.data(), 7, xq));
  // The key is x[0] only: other abscissae are not looked at on reuse.
  EXPECT_TRUE(kept_weights_are(x, 7, xq));
}

TEST(IntLagrange, KeyMismatchOrDerivativeRecomputes) {
  const std::vector<double> x = evenly_spaced(30, 0.0, 10.0);
  std::mt19937_64 rng(4);
  const std::vector<double> y = random_values(x.size(), rng);
  const std::vector<double> line = evenly_spaced(30, 5.0, 20.0);  // y = 5 + 2 x: slope 2
  const double xq = 123.4;
  double value = kUntouched;
  double deriv = kUntouched;
  ASSERT_EQ(intlagrange(&value, 30, x.data(), y.data(), 7, 0, xq, nullptr), kLagrangeOk);
  // Same key with derivflag 1: full computation, derivative written.
  ASSERT_EQ(intlagrange(&value, 30, x.data(), line.data(), 7, 1, xq, &deriv), kLagrangeOk);
  EXPECT_NEAR(deriv, 2.0, 1e-12);
  // derivflag 2: no reuse, yet no derivative either.
  deriv = kUntouched;
  ASSERT_EQ(intlagrange(&value, 30, x.data(), line.data(), 7, 2, xq, &deriv), kLagrangeOk);
  EXPECT_EQ(deriv, kUntouched);
  // Another order, epoch or x[0] each starts a new computation.
  ASSERT_EQ(intlagrange(&value, 30, x.data(), y.data(), 6, 0, xq, nullptr), kLagrangeOk);
  EXPECT_TRUE(kept_weights_are(x, 6, xq));
  ASSERT_EQ(intlagrange(&value, 30, x.data(), y.data(), 6, 0, xq + 3.0, nullptr), kLagrangeOk);
  EXPECT_TRUE(kept_weights_are(x, 6, xq + 3.0));
  const std::vector<double> shifted = evenly_spaced(30, 1.0, 10.0);
  ASSERT_EQ(intlagrange(&value, 30, shifted.data(), y.data(), 6, 0, xq + 3.0, nullptr), kLagrangeOk);
  EXPECT_TRUE(kept_weights_are(shifted, 6, xq + 3.0));
}

// Weights formed for one window serve the next call only when its window
// abscissae are the same bits: a table changed in place between calls, same
// array, same window, gets weights of its new abscissae.
TEST(IntLagrange, WeightsFollowAbscissaeChangedInPlace) {
  std::vector<double> x = evenly_spaced(20, 0.0, 10.0);
  std::mt19937_64 rng(10);
  const std::vector<double> y = random_values(x.size(), rng);
  for (std::size_t changed : {6u, 9u, 13u}) {  // first, middle and last sample of the window at 95
    for (double xq : {95.0, 95.5}) {
      double value = kUntouched;
      double deriv = kUntouched;
      ASSERT_EQ(intlagrange(&value, 20, x.data(), y.data(), 7, 1, xq, &deriv), kLagrangeOk);
      EXPECT_EQ(value, value_point_by_point(20, x.data(), y.data(), 7, xq));
    }
    x[changed] += 0.25;
  }
}

// Kept weights of a window near the end of a long table are not applied to a
// shorter array with the same key: that call gets its own range test.
TEST(IntLagrange, KeptWindowBeyondAShorterTableIsNotReused) {
  const std::vector<double> x = evenly_spaced(100, 0.0, 10.0);
  std::mt19937_64 rng(8);
  const std::vector<double> y = random_values(x.size(), rng);
  double value = kUntouched;
  ASSERT_EQ(intlagrange(&value, 100, x.data(), y.data(), 7, 0, 985.0, nullptr), kLagrangeOk);
  value = kUntouched;
  EXPECT_EQ(intlagrange(&value, 50, x.data(), y.data(), 7, 0, 985.0, nullptr), kLagrangeAbove);
  EXPECT_EQ(value, kUntouched);
}

// Abscissae near the largest doubles overflow the interval estimate and the
// weights; the call must still pick a window inside the table and return.
TEST(IntLagrange, HugeAbscissaeAndTinyTablesNeverReadOutside) {
  std::mt19937_64 rng(6);
  std::vector<double> huge(100);
  for (std::size_t i = 0; i < huge.size(); ++i) {
    huge[i] = 3.2e306 * (static_cast<double>(i) - 50.0);  // -1.6e308 ... 1.568e308: the span overflows
  }
  const std::vector<double> y = random_values(huge.size(), rng);
  for (double xq : {huge.front(), huge[1], huge[50], 0.5 * huge[70] + 0.5 * huge[71], huge.back()}) {
    double value = kUntouched;
    double deriv = kUntouched;
    EXPECT_EQ(intlagrange(&value, 100, huge.data(), y.data(), 7, 1, xq, &deriv), kLagrangeOk);
  }
  // Every order on every table of 1 to 8 samples, at every sample and midpoint.
  for (std::int32_t n = 1; n <= 8; ++n) {
    const std::vector<double> x = evenly_spaced(n, 1.0, 0.5);
    const std::vector<double> line = evenly_spaced(n, -3.0, 1.5);  // y = 3 x - 6
    for (double xq : numerics_test::make_queries(x, rng, 5)) {
      for (std::int32_t order = 0; order < n; ++order) {
        double value = kUntouched;
        double deriv = kUntouched;
        ASSERT_EQ(intlagrange(&value, n, x.data(), line.data(), order, 1, xq, &deriv), kLagrangeOk);
        if (order >= 1) {
          EXPECT_NEAR(value, 3.0 * xq - 6.0, 1e-12);
          EXPECT_NEAR(deriv, 3.0, 1e-12);
        }
      }
      double value = kUntouched;
      EXPECT_EQ(intlagrange(&value, n, x.data(), line.data(), n, 1, xq, nullptr), kLagrangeTooFew);
    }
  }
}

}  // namespace
