// The small dense solver: exact answers where pivoting is needed, the
// inverse, and the refusals.
#include "numerics/small_linear_system.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

TEST(SmallLinearSystem, SolvesWhatNeedsAPivot) {
  // A zero leading entry: elimination without row exchanges divides by it.
  const double a[9] = {0.0, 2.0, 1.0, 1.0, 1.0, 1.0, 2.0, 1.0, 0.0};
  const double x_true[3] = {1.0, -2.0, 3.0};
  double b[3];
  for (int i = 0; i < 3; ++i) b[i] = a[i * 3] * x_true[0] + a[i * 3 + 1] * x_true[1] + a[i * 3 + 2] * x_true[2];
  double x[3];
  ASSERT_TRUE(solve_small_system(3, a, b, x));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(x[i], x_true[i], 1e-15);
}

TEST(SmallLinearSystem, InverseOfARandomUnsymmetricMatrix) {
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> entry(-1.0, 1.0);
  constexpr std::size_t n = kMaxSmallSystem;
  double a[n * n], inverse[n * n];
  for (double& e : a) e = entry(random);
  ASSERT_TRUE(invert_small_matrix(n, a, inverse));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      double sum = 0.0;
      for (std::size_t k = 0; k < n; ++k) sum += a[i * n + k] * inverse[k * n + j];
      EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-12) << i << "," << j;
    }
  }
}

TEST(SmallLinearSystem, RefusesSingularNonFiniteAndOutOfRange) {
  const double singular[4] = {1.0, 2.0, 2.0, 4.0};
  const double with_nan[4] = {1.0, std::numeric_limits<double>::quiet_NaN(), 0.0, 1.0};
  const double b[kMaxSmallSystem + 1] = {1.0, 1.0};
  double x[kMaxSmallSystem + 1];
  EXPECT_FALSE(solve_small_system(2, singular, b, x));
  EXPECT_FALSE(solve_small_system(2, with_nan, b, x));
  EXPECT_FALSE(solve_small_system(0, singular, b, x));
  double big[(kMaxSmallSystem + 1) * (kMaxSmallSystem + 1)] = {};
  EXPECT_FALSE(solve_small_system(kMaxSmallSystem + 1, big, b, x));
}

}  // namespace
