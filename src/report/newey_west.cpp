#include "report/newey_west.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace {

// Newey and West's (1994) rule for the Bartlett kernel's lag: floor(4 (G /
// 100)^(2/9)) for G terms.
constexpr double kLagScale = 4.0;
constexpr double kLagTerms = 100.0;
constexpr double kLagExponent = 2.0 / 9.0;
// Andrews's (1991) AR(1) plug-in lag for the Bartlett kernel: 1.1447
// (alpha G)^(1/3), alpha = 4 rho^2 / ((1 - rho)^2 (1 + rho)^2) for the
// lag-one autocorrelation rho of the G terms.
constexpr double kPlugInScale = 1.1447;
// rho is taken no higher: at 0.97 the lag is already 12 G^(1/3) blocks
// (57 of the 120 of a 2-minute arc), and alpha grows without bound at 1.
constexpr double kLargestCorrelation = 0.97;

// The Bartlett kernel's lag, in blocks: the larger of the two rules above, below G.
std::int64_t bartlett_lag(std::span<const std::int64_t> index, std::span<const double> share) {
  const double g = static_cast<double>(index.size());
  const double rule = std::floor(kLagScale * std::pow(g / kLagTerms, kLagExponent));
  // The shares' lag-one autocorrelation, over the pairs of adjacent blocks.
  double lagged = 0.0, own = 0.0;
  for (std::size_t i = 1; i < share.size(); ++i) {
    if (index[i] - index[i - 1] != 1) continue;
    lagged += share[i] * share[i - 1];
    own += share[i - 1] * share[i - 1];
  }
  const double rho = own > 0.0 ? std::clamp(lagged / own, 0.0, kLargestCorrelation) : 0.0;
  const double alpha = 4.0 * rho * rho / ((1.0 - rho) * (1.0 - rho) * (1.0 + rho) * (1.0 + rho));
  const double plug_in = std::floor(kPlugInScale * std::cbrt(alpha * g));
  return static_cast<std::int64_t>(std::min(std::max(rule, plug_in), g - 1.0));
}

}  // namespace

std::int64_t newey_west_lag(std::span<const std::int64_t> index, std::span<const double> share) {
  if (index.size() < 2 || share.size() != index.size()) return 0;
  return bartlett_lag(index, share);
}

double newey_west_variance(std::span<const std::int64_t> index, std::span<const double> share) {
  const std::size_t g = index.size();
  if (g < 2 || share.size() != g) return std::numeric_limits<double>::quiet_NaN();
  // Blocks more than the lag apart, or out of order, add nothing.
  const double clusters = static_cast<double>(g);
  const std::int64_t lag = bartlett_lag(index, share);
  double own = 0.0, lagged = 0.0;
  for (std::size_t i = 0; i < g; ++i) {
    own += share[i] * share[i];
    for (std::size_t j = i; j-- > 0 && i - j <= static_cast<std::size_t>(lag);) {
      const std::int64_t apart = index[i] - index[j];
      if (apart <= 0 || apart > lag) continue;
      lagged += (1.0 - static_cast<double>(apart) / static_cast<double>(lag + 1)) * share[i] * share[j];
    }
  }
  return (own + 2.0 * std::max(lagged, 0.0)) * (clusters / (clusters - 1.0));
}
