// The estimates that the position differences of the compared epochs reveal:
// a radial bias, a time-tag bias, and the along- and cross-track spread.
#pragma once

#include <cmath>
#include <cstdint>

#include "report/epoch_differences.hpp"

// Mean and population standard deviation of a series, by Welford's updating
// formulas (see DifferenceStatistics in run_summary.hpp for why).
class RunningMoments {
 public:
  void add(double x) {
    count_ += 1.0;
    const double delta = x - mean_;
    mean_ += delta / count_;
    sum_squared_deviations_ += delta * (x - mean_);
  }
  double count() const { return count_; }
  double mean() const { return mean_; }  // 0 when empty
  // Divided by N; 0 when empty.
  double standard_deviation() const { return count_ > 0.0 ? std::sqrt(sum_squared_deviations_ / count_) : 0.0; }
  double sum_squared_deviations() const { return sum_squared_deviations_; }

 private:
  double count_ = 0.0;
  double mean_ = 0.0;
  double sum_squared_deviations_ = 0.0;
};

// One estimate with its standard error, or a mean with its standard
// deviation, and the number of epochs it rests on. A figure that cannot be
// formed (too few epochs) is NaN.
struct Estimate {
  double value = 0.0;
  double spread = 0.0;  // the standard error of an estimate, the standard deviation of a mean
  std::uint64_t epochs = 0;
};

// Fed the compared epochs in product order (skipped ones are ignored).
//
// Radial bias: the mean radial difference (orbit minus product), standard
// error s / sqrt(N) with s the sample standard deviation (divided by N - 1).
//
// Time-tag bias dt: a product whose tags are late by dt holds at tag t the
// position of t - dt, so the orbit at t lies ahead of it by about v dt along
// the track (v the along-track speed). dt is the least-squares fit of
// along_track = v dt without a constant term: dt = sum(v a) / sum(v^2), with
// standard error sqrt(SSR / (N - 1) / sum(v^2)), SSR the sum of the squared
// residuals a - v dt. Kept by the recursive least-squares update, which
// needs no second pass and, like Welford's, adds small terms rather than
// subtracting large sums: adding (v, a) to a fit of sums Svv, Sva adds
// (a - v Sva / Svv)^2 Svv / (Svv + v^2) to SSR (exact algebraically).
//
// The along-track residual's mean is mean(a) - dt mean(v); its population
// standard deviation sqrt(SSR / N - mean^2).
//
// Both standard errors assume independent errors of equal variance from
// epoch to epoch; errors correlated along the track (an orbit error at the
// orbital period, say) make the true uncertainty larger.
class DifferenceEstimates {
 public:
  // Adds a compared epoch whose components are finite; others are ignored.
  void add(const EpochDifferences& epoch);

  Estimate radial_bias_mm() const;              // value and standard error, mm
  Estimate time_tag_bias_us() const;            // value and standard error, microseconds; > 0: tags late
  Estimate along_track_mm() const;              // mean and standard deviation, mm
  Estimate cross_track_mm() const;              // mean and standard deviation, mm
  Estimate along_track_residual_mm() const;     // mean and standard deviation after the fit, mm

 private:
  RunningMoments radial_;       // m
  RunningMoments along_;        // m
  RunningMoments cross_;        // m
  RunningMoments speed_;        // m/s
  double sum_vv_ = 0.0;         // m^2/s^2, sum of the squared along-track speeds
  double sum_va_ = 0.0;         // m^2/s, sum of speed times along-track difference
  double residual_squares_ = 0.0;  // m^2, SSR of the time-tag fit
};
