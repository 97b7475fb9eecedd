#include "report/difference_estimates.hpp"

#include <cmath>
#include <limits>

namespace {

constexpr double kMillimetresPerMetre = 1000.0;
constexpr double kMicrosecondsPerSecond = 1e6;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Mean and standard deviation of `m`, scaled from metres to millimetres.
Estimate mean_in_mm(const RunningMoments& m) {
  if (m.count() == 0.0) return {kNaN, kNaN, 0};
  return {m.mean() * kMillimetresPerMetre, m.standard_deviation() * kMillimetresPerMetre,
          static_cast<std::uint64_t>(m.count())};
}

}  // namespace

void DifferenceEstimates::add(const EpochDifferences& epoch) {
  if (epoch.status != EpochStatus::kCompared) return;
  const double v = epoch.along_speed;
  const double a = epoch.along_track;
  if (!std::isfinite(epoch.radial) || !std::isfinite(a) || !std::isfinite(epoch.cross_track) || !std::isfinite(v)) {
    return;
  }
  radial_.add(epoch.radial);
  along_.add(a);
  cross_.add(epoch.cross_track);
  speed_.add(v);
  // The recursive update of the fit a = v dt: the new point's prediction
  // error under the fit so far, weighted by how much the new point moves it.
  const double sum_vv_new = sum_vv_ + v * v;
  if (sum_vv_ > 0.0) {
    const double error = a - v * (sum_va_ / sum_vv_);
    residual_squares_ += error * error * (sum_vv_ / sum_vv_new);
  }
  sum_vv_ = sum_vv_new;
  sum_va_ += v * a;
}

Estimate DifferenceEstimates::radial_bias_mm() const {
  const double n = radial_.count();
  if (n == 0.0) return {kNaN, kNaN, 0};
  // Sample variance (N - 1) over N for the standard error of the mean.
  const double error = n > 1.0 ? std::sqrt(radial_.sum_squared_deviations() / (n - 1.0) / n) : kNaN;
  return {radial_.mean() * kMillimetresPerMetre, error * kMillimetresPerMetre, static_cast<std::uint64_t>(n)};
}

Estimate DifferenceEstimates::time_tag_bias_us() const {
  const double n = along_.count();
  if (n == 0.0 || !(sum_vv_ > 0.0)) return {kNaN, kNaN, static_cast<std::uint64_t>(n)};
  const double dt = sum_va_ / sum_vv_;  // s
  const double error = n > 1.0 ? std::sqrt(residual_squares_ / (n - 1.0) / sum_vv_) : kNaN;
  return {dt * kMicrosecondsPerSecond, error * kMicrosecondsPerSecond, static_cast<std::uint64_t>(n)};
}

Estimate DifferenceEstimates::along_track_mm() const { return mean_in_mm(along_); }

Estimate DifferenceEstimates::cross_track_mm() const { return mean_in_mm(cross_); }

Estimate DifferenceEstimates::along_track_residual_mm() const {
  const double n = along_.count();
  if (n == 0.0 || !(sum_vv_ > 0.0)) return {kNaN, kNaN, static_cast<std::uint64_t>(n)};
  const double dt = sum_va_ / sum_vv_;
  const double mean = along_.mean() - dt * speed_.mean();
  // SSR / N is the mean squared residual; less the squared mean, its
  // variance (clamped: rounding may leave a tiny negative).
  const double variance = residual_squares_ / n - mean * mean;
  return {mean * kMillimetresPerMetre, std::sqrt(variance > 0.0 ? variance : 0.0) * kMillimetresPerMetre,
          static_cast<std::uint64_t>(n)};
}
