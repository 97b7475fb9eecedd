// The estimates that the position differences of the compared epochs reveal:
// a radial bias and a time-tag bias, estimated together, with standard
// errors that allow for residuals correlated along the track and for the
// step of the epochs' own doubles, and the along- and cross-track spread.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "report/epoch_differences.hpp"
#include "report/estimate.hpp"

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

// Fed the compared epochs in product order (skipped ones are ignored).
//
// The model. A product whose altitudes are too low by b (the orbit's radial
// bias over it) and whose time tags are late by dt holds at tag t the
// satellite's position of t - dt, less b along the ellipsoid's normal n. The
// orbit minus the product is then, to first order in dt, b n + V dt (V the
// orbit's velocity), so that at each epoch
//   altitude difference  h = b + hdot dt   (hdot = V . n, the altitude rate)
//   along-track          a = c b + v dt    (c = n . u_a, v = V . u_a)
// with u_a the orbit frame's along-track unit vector. c is the normal's tilt
// along the track from the radial (up to the flattening, 0.0034), v some
// 7 km/s, hdot tens of m/s.
//
// The estimates (b, dt) solve the two normal equations together:
//   sum v (a - c b - v dt) = 0     the along-track fit of dt,
//   sum (h - b - hdot dt) = 0      the altitude differences' constant,
// so b = mean(h) - mean(hdot) dt and dt = (Sva - Svc mean(h)) / (Svv -
// Svc mean(hdot)). Each is unbiased whatever the arc: a short arc's mean
// altitude rate no longer puts hdot dt into b (a 20-minute arc 100 us late
// read 0.84 mm of radial bias), nor c b into dt. The time tag is taken from
// the along track alone: real altitude differences hold the orbits' own
// radial errors at the orbital period, which the altitude rate follows too.
//
// The standard errors are the sandwich (heteroscedasticity and
// autocorrelation consistent) form of the two equations' linearisation,
// theta - theta0 = A^-1 sum psi_i (White, Econometrica 48(4):817-838, 1980;
// Newey and West, Econometrica 55(3):703-708, 1987): the epochs' terms psi_i
// are summed over blocks of kBlockSeconds of product time, and the variance
// is the Bartlett-weighted sum of the blocks' products up to a lag of
// floor(4 (G/100)^(2/9)) blocks for G blocks (Newey and West, Review of
// Economic Studies 61(4):631-653, 1994), or more where the blocks' shares
// are correlated from block to block: Andrews's AR(1) plug-in lag
// (Econometrica 59(3):817-858, 1991); times G / (G - 1), the usual small-
// sample factor of clustered errors. A negative sum of lagged products is
// taken as no correlation: the correlation widens an error, never narrows it.
// To the time tag's variance adds the epochs' own step: a double near TAI
// 7.6e8 s steps by 119 ns (60 ns before 2017), and the tags of a product of
// regular epochs round alike from second to second, so their mean error does
// not average out; it lies within half a step, taken as uniform:
// step^2 / 12 for the largest compared epoch. It does not reach b: a shift of
// every tag moves the two equations as dt does.
//
// Measured coverage (bench/estimates_coverage.py, 600 generated products
// of 2 minutes to a day, 1 and 20 Hz, the synthetic orbit and three SP3
// orbits, time-tag faults of +-200 us and radial ones of +-50 mm): 96.7 % of
// the radial biases and 98.0 % of the time-tag biases lie within 2 standard
// errors of the faults, against 23.3 % and 82.2 % with the independent-epoch
// errors of the separate fits before (doc/outputs.md, "Estimates").
//
// The along-track residual a - c b - v dt: its mean, and its population
// standard deviation from the sum of squares of the along-only fit (kept by
// the recursive least-squares update, which adds small terms rather than
// subtracting large sums: adding (v, a) to a fit of sums Svv, Sva adds
// (a - v Sva / Svv)^2 Svv / (Svv + v^2) to its SSR, exactly algebraically)
// and the small terms that the joint estimate's difference from it adds.
class DifferenceEstimates {
 public:
  // Adds a compared epoch whose components are finite; others are ignored.
  void add(const EpochDifferences& epoch) {
    EstimateTerms terms;
    if (terms_of(epoch, &terms)) add(terms);
  }

  // What an epoch adds, taken from its differences apart from the adding
  // (on another thread) so that the adding reads a few figures an epoch.
  struct EstimateTerms {
    double h;      // m, the altitude difference
    double hdot;   // m/s, the altitude rate
    double v;      // m/s, the along-track speed
    double a;      // m, the along-track difference
    double c;      // the normal's along-track component
    double cross;  // m, the cross-track difference
    double ttai;   // s
  };
  // The terms of `epoch`; false (`terms` unspecified) for an epoch the
  // estimates ignore: skipped, or a figure not finite.
  static bool terms_of(const EpochDifferences& epoch, EstimateTerms* terms);
  // Adds the terms of an epoch (terms_of); the same as add() of its differences.
  void add(const EstimateTerms& terms);

  Estimate radial_bias_mm() const;              // value and standard error, mm; > 0: the orbit above
  Estimate time_tag_bias_us() const;            // value and standard error, microseconds; > 0: tags late
  Estimate along_track_mm() const;              // mean and standard deviation, mm
  Estimate cross_track_mm() const;              // mean and standard deviation, mm
  Estimate along_track_residual_mm() const;     // mean and standard deviation after the fit, mm

  // Product time per block of the standard errors, s, while the blocks
  // number at most kMaxBlocks; doubled as often as needed beyond.
  static constexpr double kBlockSeconds = 1.0;
  // The most blocks kept (some 2 MB): a day of 1-s blocks is merged into
  // 4-s ones, which still leaves the variance some 20000 terms.
  static constexpr std::size_t kMaxBlocks = std::size_t{1} << 15;

 private:
  // The sums of one block's epochs (the same as the whole series' below).
  struct Block {
    std::int64_t index = 0;  // floor((t - t_first) / block seconds)
    double epochs = 0.0;
    double sum_h = 0.0;      // m
    double sum_hdot = 0.0;   // m/s
    double sum_vv = 0.0;     // m^2/s^2
    double sum_va = 0.0;     // m^2/s
    double sum_vc = 0.0;     // m/s
  };
  struct Solution {
    double b = 0.0;   // m
    double dt = 0.0;  // s
    double det = 0.0;  // of the normal equations' matrix, over N
  };
  // The joint solution; det is 0 (and the figures NaN) when there is none.
  Solution solve() const;
  // The variances of b (m^2) and dt (s^2) from the blocks, as above
  // (newey_west.hpp); NaN with fewer than two blocks.
  void variances(const Solution& s, double* var_b, double* var_dt) const;
  // Merges the blocks pairwise and doubles their length.
  void coarsen();

  RunningMoments altitude_;     // h, m
  RunningMoments rate_;         // hdot, m/s
  RunningMoments along_;        // a, m
  RunningMoments cross_;        // m
  RunningMoments speed_;        // v, m/s
  RunningMoments tilt_;         // c
  double sum_vv_ = 0.0;         // m^2/s^2
  double sum_va_ = 0.0;         // m^2/s
  double sum_vc_ = 0.0;         // m/s
  double sum_ca_ = 0.0;         // m
  double sum_cc_ = 0.0;
  double residual_squares_ = 0.0;  // m^2, SSR of the along-only fit a = v dt
  double first_ttai_ = 0.0;        // s, the first compared epoch
  double largest_ttai_ = 0.0;      // s, the largest |epoch| compared
  double block_seconds_ = kBlockSeconds;
  std::vector<Block> blocks_;      // in product order, each with epochs
};
