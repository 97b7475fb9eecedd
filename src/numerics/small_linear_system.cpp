#include "numerics/small_linear_system.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

bool solve_small_system(std::size_t n, const double* a, const double* b, double* x) {
  if (n == 0 || n > kMaxSmallSystem) return false;
  std::array<double, kMaxSmallSystem * kMaxSmallSystem> m{};
  std::array<double, kMaxSmallSystem> y{};
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) m[i * n + j] = a[i * n + j];
    y[i] = b[i];
  }
  double largest = 0.0;
  for (std::size_t i = 0; i < n * n; ++i) {
    if (!std::isfinite(m[i])) return false;
    largest = std::max(largest, std::fabs(m[i]));
  }
  const double smallest_pivot = static_cast<double>(n) * std::numeric_limits<double>::epsilon() * largest;
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(y[i])) return false;
  }
  for (std::size_t k = 0; k < n; ++k) {
    // The largest remaining entry of column k as the pivot; the first of equal ones.
    std::size_t pivot = k;
    for (std::size_t i = k + 1; i < n; ++i) {
      if (std::fabs(m[i * n + k]) > std::fabs(m[pivot * n + k])) pivot = i;
    }
    if (!(std::fabs(m[pivot * n + k]) > smallest_pivot)) return false;
    if (pivot != k) {
      for (std::size_t j = 0; j < n; ++j) std::swap(m[k * n + j], m[pivot * n + j]);
      std::swap(y[k], y[pivot]);
    }
    for (std::size_t i = k + 1; i < n; ++i) {
      const double factor = m[i * n + k] / m[k * n + k];
      for (std::size_t j = k; j < n; ++j) m[i * n + j] -= factor * m[k * n + j];
      y[i] -= factor * y[k];
    }
  }
  for (std::size_t k = n; k-- > 0;) {
    double sum = y[k];
    for (std::size_t j = k + 1; j < n; ++j) sum -= m[k * n + j] * y[j];
    y[k] = sum / m[k * n + k];
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(y[i])) return false;
    x[i] = y[i];
  }
  return true;
}

bool invert_small_matrix(std::size_t n, const double* a, double* inverse) {
  if (n == 0 || n > kMaxSmallSystem) return false;
  std::array<double, kMaxSmallSystem> unit{}, column{};
  for (std::size_t j = 0; j < n; ++j) {
    unit.fill(0.0);
    unit[j] = 1.0;
    if (!solve_small_system(n, a, unit.data(), column.data())) return false;
    for (std::size_t i = 0; i < n; ++i) inverse[i * n + j] = column[i];
  }
  return true;
}
