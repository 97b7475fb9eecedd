// The equations kept by blocks: the mean of a series and its standard error
// where the series is independent, correlated from epoch to epoch, and so
// long that its blocks are merged.
#include "report/block_equations.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// The standard error of the mean of `values` (one a second from t = 100 s)
// estimated by the equations of one unknown, y - theta = 0; and the mean.
struct MeanAndError {
  double mean, error;
};
MeanAndError mean_of(const std::vector<double>& values, double step = 1.0) {
  BlockEquations equations(1);
  const double one = 1.0;
  for (std::size_t i = 0; i < values.size(); ++i) equations.add(100.0 + step * static_cast<double>(i), &values[i], &one);
  const BlockEquations::Solution s = equations.solve();
  const double w = 1.0;
  return {s.theta.at(0), std::sqrt(s.variance({&w, 1}))};
}

// A first-order autoregressive series of standard deviation sigma and
// lag-one correlation rho.
std::vector<double> ar1(std::size_t n, double sigma, double rho, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::normal_distribution<double> normal(0.0, sigma * std::sqrt(1.0 - rho * rho));
  std::vector<double> y(n);
  double x = normal(random) / std::sqrt(1.0 - rho * rho);
  for (double& v : y) v = x = rho * x + normal(random);
  return y;
}

TEST(BlockEquations, StandardErrorOfAMeanFollowsTheSeriesCorrelation) {
  // The error of the mean of n values of an AR(1) series: sigma / sqrt(n)
  // times sqrt((1 + rho) / (1 - rho)) for n much above the correlation length.
  struct Case {
    std::size_t n;
    double rho;
    double step;  // s between values
  };
  for (const Case c : {Case{20000, 0.0, 1.0}, Case{20000, 0.9, 1.0}, Case{20000, 0.99, 1.0}, Case{50000, 0.95, 1.0},
                       Case{8640, 0.9, 10.0}}) {
    const double truth = std::sqrt((1.0 + c.rho) / (1.0 - c.rho) / static_cast<double>(c.n));
    // Averaged over a few series, the estimated error's scatter shrinks.
    double sum_squares = 0.0;
    constexpr int kSeries = 8;
    for (int k = 0; k < kSeries; ++k) {
      const MeanAndError m = mean_of(ar1(c.n, 1.0, c.rho, 11 + k), c.step);
      sum_squares += m.error * m.error;
    }
    // Within 25 %, where an error from independent epochs would be 7 times
    // too small at rho = 0.99: the corrections for few blocks (measured 1.20
    // at 0.99, 1.04 at 0.9, 1.01 without correlation) lean to a larger error.
    EXPECT_NEAR(std::sqrt(sum_squares / kSeries) / truth, 1.0, 0.25) << c.n << " " << c.rho << " " << c.step;
  }
}

TEST(BlockEquations, MergedBlocksKeepTheSolution) {
  // 50000 one-second epochs: more than kMaxBlocks, so that the blocks are
  // merged; the solution is the plain mean all the same.
  const std::vector<double> y = ar1(50000, 1.0, 0.5, 5);
  double sum = 0.0;
  for (const double v : y) sum += v;
  EXPECT_NEAR(mean_of(y).mean, sum / 50000.0, 1e-12);
  static_assert(BlockEquations::kMaxBlocks < 50000);
}

TEST(BlockEquations, NoEpochOrFewBlocksGiveNoError) {
  BlockEquations none(2);
  EXPECT_FALSE(none.solve().solved);
  // Every epoch in one second: one block, no standard error.
  const MeanAndError one_block = mean_of({1.0, 2.0, 3.0}, 0.1);
  EXPECT_DOUBLE_EQ(one_block.mean, 2.0);
  EXPECT_TRUE(std::isnan(one_block.error));
}

}  // namespace
