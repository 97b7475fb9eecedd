// Window selection: the galloping search must pick exactly the window of the
// record-by-record walk, on every kind of table, for every order.
#include "numerics/lagrange_window.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "lagrange_test_support.hpp"
#include "walked_window.hpp"

namespace {

TEST(LagrangeWindow, SameWindowAsTheWalkOnEveryKindOfTable) {
  std::mt19937_64 rng(20240611);
  long compared = 0;
  for (int kind = 0; kind < 4; ++kind) {
    for (std::int32_t n : {2, 3, 8, 9, 20, 21, 57, 1000}) {
      const std::vector<double> x = numerics_test::make_abscissae(kind, n, rng);
      const std::vector<double> queries = numerics_test::make_queries(x, rng, 200);
      for (std::int32_t order = 0; order < n && order <= 19; ++order) {
        for (double xq : queries) {
          const std::int32_t expected = walked_window(n, x.data(), order, xq);
          ASSERT_EQ(lagrange_window(n, x.data(), order, xq), expected)
              << "kind " << kind << " n " << n << " order " << order << " xq " << xq;
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 100000);
}

// A sample equal to xq is x[k] after a downward walk and x[k+1] after an
// upward one; with two points (order 1) the window is that interval itself.
TEST(LagrangeWindow, SampleHitByTheWalkKeepsTheWalksSide) {
  const std::vector<double> steep_end = {0, 1, 2, 3, 100};  // estimate for 3 falls low: walks up
  EXPECT_EQ(lagrange_window(5, steep_end.data(), 1, 3.0), 2);
  const std::vector<double> steep_start = {0, 97, 98, 99, 100};  // estimate for 97 falls high: walks down
  EXPECT_EQ(lagrange_window(5, steep_start.data(), 1, 97.0), 1);
}

// For an odd number of points the window moves up when xq lies at least half
// way through its interval; when the estimate already brackets xq, "half way"
// is judged by the unrounded estimate's fraction, not by xq's place.
TEST(LagrangeWindow, EvenOrderCentresOnTheNearerEnd) {
  const std::vector<double> bracketed = {0, 5, 20, 30};
  EXPECT_EQ(lagrange_window(4, bracketed.data(), 2, 14.0), 0);  // estimate 1.4, though 14 lies 0.6 into [5, 20]
  EXPECT_EQ(lagrange_window(4, bracketed.data(), 2, 16.0), 1);  // estimate 1.6
  const std::vector<double> walked = {0, 10, 11, 12, 13};        // estimates 3.17 and 3.32 walk down to [10, 11]
  EXPECT_EQ(lagrange_window(5, walked.data(), 2, 10.3), 0);     // 0.3 into the interval
  EXPECT_EQ(lagrange_window(5, walked.data(), 2, 10.8), 1);     // 0.8 into the interval
}

TEST(LagrangeWindow, EndsAndWholeTable) {
  std::vector<double> x(100);
  for (std::size_t i = 0; i < x.size(); ++i) {
    x[i] = 10.0 * static_cast<double>(i);
  }
  EXPECT_EQ(lagrange_window(100, x.data(), 7, x.front()), 0);
  EXPECT_EQ(lagrange_window(100, x.data(), 7, x.back()), 92);
  EXPECT_EQ(lagrange_window(100, x.data(), 7, 455.0), 42);  // interval [450, 460] holds samples 45, 46: 42 ... 49
  EXPECT_EQ(lagrange_window(8, x.data(), 7, 35.0), 0);
  EXPECT_EQ(lagrange_window(1, x.data(), 0, 0.0), 0);
}

// Abscissae near the largest doubles overflow the interval estimate to
// infinity or NaN; the window is still the walk's and inside the table.
TEST(LagrangeWindow, HugeAbscissaeOverflowingTheEstimate) {
  std::vector<double> overflowing_product(100);
  std::vector<double> overflowing_span(100);
  for (std::size_t i = 0; i < 100; ++i) {
    overflowing_product[i] = -1.5e307 + 3e305 * static_cast<double>(i);  // (n-1)(xq-x[0]) overflows
    overflowing_span[i] = 3.2e306 * (static_cast<double>(i) - 50.0);  // x[n-1]-x[0] overflows too
  }
  for (const auto* table : {&overflowing_product, &overflowing_span}) {
    const std::vector<double>& x = *table;
    for (std::int32_t order : {0, 1, 6, 7}) {
      for (double xq : {x[0], x[1], 0.5 * x[40] + 0.5 * x[41], x[50], x[98], x[99]}) {
        const std::int32_t lo = lagrange_window(100, x.data(), order, xq);
        EXPECT_EQ(lo, walked_window(100, x.data(), order, xq)) << "order " << order << " xq " << xq;
        EXPECT_GE(lo, 0);
        EXPECT_LE(lo + order, 99);
      }
    }
  }
}

}  // namespace
