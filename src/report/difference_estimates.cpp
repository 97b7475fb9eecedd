#include "report/difference_estimates.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "report/newey_west.hpp"

namespace {

constexpr double kMillimetresPerMetre = 1000.0;
constexpr double kMicrosecondsPerSecond = 1e6;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A uniform error over one step has the variance step^2 / 12.
constexpr double kUniformVarianceDivisor = 12.0;
// Mean and standard deviation of `m`, scaled from metres to millimetres.
Estimate mean_in_mm(const RunningMoments& m) {
  if (m.count() == 0.0) return {kNaN, kNaN, 0};
  return {m.mean() * kMillimetresPerMetre, m.standard_deviation() * kMillimetresPerMetre,
          static_cast<std::uint64_t>(m.count())};
}

}  // namespace

bool DifferenceEstimates::terms_of(const EpochDifferences& epoch, EstimateTerms* terms) {
  if (epoch.status != EpochStatus::kCompared) return false;
  *terms = {epoch.altitude_difference, epoch.altitude_rate, epoch.along_speed, epoch.along_track,
            epoch.normal_along,        epoch.cross_track,   epoch.ttai};
  for (const double x : {terms->h, terms->hdot, terms->v, terms->a, terms->c, terms->cross, terms->ttai}) {
    if (!std::isfinite(x)) return false;
  }
  return true;
}

void DifferenceEstimates::add(const EstimateTerms& epoch) {
  const double h = epoch.h;
  const double hdot = epoch.hdot;
  const double v = epoch.v;
  const double a = epoch.a;
  const double c = epoch.c;
  if (altitude_.count() == 0.0) first_ttai_ = epoch.ttai;
  largest_ttai_ = std::max(largest_ttai_, std::fabs(epoch.ttai));
  altitude_.add(h);
  rate_.add(hdot);
  along_.add(a);
  cross_.add(epoch.cross);
  speed_.add(v);
  tilt_.add(c);
  // The recursive update of the along-only fit a = v dt: the new point's
  // prediction error under the fit so far, weighted by how much the new
  // point moves it.
  const double sum_vv_new = sum_vv_ + v * v;
  if (sum_vv_ > 0.0) {
    const double error = a - v * (sum_va_ / sum_vv_);
    residual_squares_ += error * error * (sum_vv_ / sum_vv_new);
  }
  sum_vv_ = sum_vv_new;
  sum_va_ += v * a;
  sum_vc_ += v * c;
  sum_ca_ += c * a;
  sum_cc_ += c * c;

  // The block of the epoch: t - t_first is exact (two doubles of one binade
  // or close), and so is its division by a power of two, so that halving an
  // index (coarsen) gives the index of the doubled blocks.
  std::int64_t index = static_cast<std::int64_t>(std::floor((epoch.ttai - first_ttai_) / block_seconds_));
  if (blocks_.empty() || blocks_.back().index != index) {
    if (blocks_.size() == kMaxBlocks) {
      coarsen();
      index = static_cast<std::int64_t>(std::floor((epoch.ttai - first_ttai_) / block_seconds_));
    }
    if (blocks_.empty() || blocks_.back().index != index) blocks_.push_back(Block{index});
  }
  Block& block = blocks_.back();
  block.epochs += 1.0;
  block.sum_h += h;
  block.sum_hdot += hdot;
  block.sum_vv += v * v;
  block.sum_va += v * a;
  block.sum_vc += v * c;
}

void DifferenceEstimates::coarsen() {
  block_seconds_ *= 2.0;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    Block b = blocks_[i];
    b.index >>= 1;  // floor(index / 2), negative indices too
    if (kept > 0 && blocks_[kept - 1].index == b.index) {
      Block& into = blocks_[kept - 1];
      into.epochs += b.epochs;
      into.sum_h += b.sum_h;
      into.sum_hdot += b.sum_hdot;
      into.sum_vv += b.sum_vv;
      into.sum_va += b.sum_va;
      into.sum_vc += b.sum_vc;
    } else {
      blocks_[kept++] = b;
    }
  }
  blocks_.resize(kept);
}

DifferenceEstimates::Solution DifferenceEstimates::solve() const {
  // Svv - Svc mean(hdot): Svv to within a part in 1e4 (c below 0.0034,
  // hdot / v below 0.01), so positive whenever a speed is.
  const double det = sum_vv_ - sum_vc_ * rate_.mean();
  if (altitude_.count() == 0.0 || !(det > 0.0)) return {kNaN, kNaN, 0.0};
  const double dt = (sum_va_ - sum_vc_ * altitude_.mean()) / det;
  return {altitude_.mean() - rate_.mean() * dt, dt, det};
}

void DifferenceEstimates::variances(const Solution& s, double* var_b, double* var_dt) const {
  const std::size_t g = blocks_.size();
  if (g < 2 || !(s.det > 0.0)) {
    *var_b = *var_dt = kNaN;
    return;
  }
  const double n = altitude_.count();
  // Each block's share of the estimates' errors, A^-1 psi_B: with the
  // block's residual sums p (along-track equation, m^2/s) and q (altitude
  // equation, m), b takes (Svv q / N - mean(hdot) p) / det and dt takes
  // (p - Svc q / N) / det. The residual sums subtract the fitted part from
  // the block's sums; a bias of B over a spread s loses some log10(B / s)
  // of the double's 16 digits there, harmless to an error's few digits.
  std::vector<double> share_b(g), share_dt(g);
  for (std::size_t i = 0; i < g; ++i) {
    const Block& k = blocks_[i];
    const double p = k.sum_va - s.b * k.sum_vc - s.dt * k.sum_vv;
    const double q = k.sum_h - s.b * k.epochs - s.dt * k.sum_hdot;
    share_b[i] = (sum_vv_ * q / n - rate_.mean() * p) / s.det;
    share_dt[i] = (p - sum_vc_ * q / n) / s.det;
  }
  std::vector<std::int64_t> index(g);
  for (std::size_t i = 0; i < g; ++i) index[i] = blocks_[i].index;
  *var_b = newey_west_variance(index, share_b);
  const double step = std::nextafter(largest_ttai_, std::numeric_limits<double>::infinity()) - largest_ttai_;
  *var_dt = newey_west_variance(index, share_dt) + step * step / kUniformVarianceDivisor;
}

Estimate DifferenceEstimates::radial_bias_mm() const {
  const auto n = static_cast<std::uint64_t>(altitude_.count());
  const Solution s = solve();
  double var_b = kNaN, var_dt = kNaN;
  variances(s, &var_b, &var_dt);
  return {s.b * kMillimetresPerMetre, std::sqrt(var_b) * kMillimetresPerMetre, n};
}

Estimate DifferenceEstimates::time_tag_bias_us() const {
  const auto n = static_cast<std::uint64_t>(altitude_.count());
  const Solution s = solve();
  double var_b = kNaN, var_dt = kNaN;
  variances(s, &var_b, &var_dt);
  return {s.dt * kMicrosecondsPerSecond, std::sqrt(var_dt) * kMicrosecondsPerSecond, n};
}

Estimate DifferenceEstimates::along_track_mm() const { return mean_in_mm(along_); }

Estimate DifferenceEstimates::cross_track_mm() const { return mean_in_mm(cross_); }

Estimate DifferenceEstimates::along_track_residual_mm() const {
  const double n = along_.count();
  const Solution s = solve();
  if (n == 0.0 || !(s.det > 0.0)) return {kNaN, kNaN, static_cast<std::uint64_t>(n)};
  const double mean = along_.mean() - s.b * tilt_.mean() - s.dt * speed_.mean();
  // The residual e = e0 - c b - v delta, e0 the along-only fit's residual
  // (sum v e0 = 0), delta = dt - Sva / Svv: sum e^2 = SSR0 - 2 b sum c e0 +
  // b^2 Scc + 2 b delta Svc + delta^2 Svv, every term but SSR0 small.
  const double delta = s.dt - sum_va_ / sum_vv_;
  const double sum_c_e0 = sum_ca_ - (sum_va_ / sum_vv_) * sum_vc_;
  const double squares = residual_squares_ - 2.0 * s.b * sum_c_e0 + s.b * s.b * sum_cc_ +
                         2.0 * s.b * delta * sum_vc_ + delta * delta * sum_vv_;
  // The mean squared residual less the squared mean, its variance (clamped:
  // rounding may leave a tiny negative).
  const double variance = squares / n - mean * mean;
  return {mean * kMillimetresPerMetre, std::sqrt(variance > 0.0 ? variance : 0.0) * kMillimetresPerMetre,
          static_cast<std::uint64_t>(n)};
}
