// The equations kept by blocks: the mean of a series and its standard error
// where the series is independent, correlated from epoch to epoch, and so
// long that its blocks are merged.
#include "report/block_equations.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

TEST(BlockEquations, AnEstimateCountsTheDegreesOfFreedomOfItsOwnUnknowns) {
  // The mean of y alone, and with six more unknowns, the means of unrelated
  // series (equations y - theta_0 = 0, z_k - theta_k = 0): the fit takes one
  // unknown from the first mean's shares either way, and its standard error
  // stays, where counting all seven for it would widen it by some 20 % over
  // the few blocks that a strongly correlated series leaves. Within 1 %, not
  // to the last bit: blocks that hold fewer epochs (the first, the last)
  // have other leverages, and a mean's count is at most its one unknown.
  constexpr std::size_t kUnknowns = 7, kEpochs = 2560;
  std::vector<std::vector<double>> series;
  for (std::size_t k = 0; k < kUnknowns; ++k) series.push_back(ar1(kEpochs, 1.0, 0.995, 3 + k));
  const MeanAndError alone = mean_of(series[0], 10.0);
  BlockEquations all(kUnknowns);
  std::vector<double> m(kUnknowns * kUnknowns, 0.0), g(kUnknowns);
  for (std::size_t k = 0; k < kUnknowns; ++k) m[k * kUnknowns + k] = 1.0;
  for (std::size_t i = 0; i < kEpochs; ++i) {
    for (std::size_t k = 0; k < kUnknowns; ++k) g[k] = series[k][i];
    all.add(100.0 + 10.0 * static_cast<double>(i), g.data(), m.data());
  }
  const BlockEquations::Solution s = all.solve();
  std::vector<double> w(kUnknowns, 0.0);
  w[0] = 1.0;
  ASSERT_TRUE(std::isfinite(alone.error));
  EXPECT_NEAR(std::sqrt(s.variance(w)) / alone.error, 1.0, 1e-2);
  EXPECT_NEAR(s.theta.at(0), alone.mean, 1e-12);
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

TEST(BlockEquations, SecondsSummedApartGiveTheBitsOfEpochByEpoch) {
  // Two unknowns (a mean and a trend) over 20000 s at 20 Hz, from a
  // fraction of a second on, so that the blocks are merged: each run of
  // epochs (of random length) adds its first second's epochs one by one and
  // its other seconds as sums formed apart, which must give the bits of
  // adding every epoch one by one. Also with a step of 60 s (64-s blocks).
  for (const double step : {0.05, 60.0}) {
    const std::size_t n = static_cast<std::size_t>(20000.0 / step) * (step < 1.0 ? 1 : 40);
    const std::vector<double> y = ar1(n, 1.0, 0.8, 3);
    const auto epoch = [&](std::size_t i) { return 12345.6 + step * static_cast<double>(i); };
    const auto terms = [&](std::size_t i, double g[2], double m[4]) {
      const double x = (epoch(i) - 12345.6) * 1e-4;
      g[0] = y[i];
      g[1] = x * y[i];
      m[0] = 1.0;
      m[1] = m[2] = x;
      m[3] = x * x;
    };
    BlockEquations one_by_one(2), apart(2);
    double g[2], m[4];
    for (std::size_t i = 0; i < n; ++i) {
      terms(i, g, m);
      one_by_one.add(epoch(i), g, m);
    }
    std::mt19937_64 random(1);
    std::uniform_int_distribution<std::size_t> length(1, 3000);
    for (std::size_t first = 0; first < n;) {
      const std::size_t end = std::min(n, first + length(random));
      const auto second_of = [&](std::size_t i) { return static_cast<std::int64_t>(std::floor(epoch(i))); };
      std::size_t i = first;
      for (; i < end && second_of(i) == second_of(first); ++i) {
        terms(i, g, m);
        apart.add(epoch(i), g, m);
      }
      while (i < end) {
        SecondSums second{second_of(i), 0, epoch(i), std::nan("")};
        double sums[6] = {};
        for (; i < end && second_of(i) == second.second; ++i) {
          terms(i, g, m);
          if (second.epochs > 0 && std::isnan(second.next_ttai)) second.next_ttai = epoch(i);
          ++second.epochs;
          for (int j = 0; j < 2; ++j) sums[j] += g[j];
          for (int j = 0; j < 4; ++j) sums[2 + j] += m[j];
        }
        apart.add_second(second, sums);
      }
      first = end;
    }
    ASSERT_EQ(apart.epochs(), one_by_one.epochs());
    const BlockEquations::Solution a = one_by_one.solve(), b = apart.solve();
    ASSERT_TRUE(a.solved);
    EXPECT_EQ(a.index, b.index) << step;
    EXPECT_EQ(a.theta, b.theta) << step;
    EXPECT_EQ(a.shares, b.shares) << step;
    const double w[2] = {1.0, 0.0};
    EXPECT_EQ(a.variance(w), b.variance(w)) << step;
    EXPECT_LE(a.index.size(), BlockEquations::kMaxBlocks);
    EXPECT_GT(a.index.size(), BlockEquations::kMaxBlocks / 4) << step;
  }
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
