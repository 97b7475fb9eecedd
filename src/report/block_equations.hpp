// Linear estimating equations of a few unknowns summed over the epochs of a
// comparison, and kept by blocks of time for standard errors that allow for
// residuals correlated along the track.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "numerics/small_linear_system.hpp"

// The equations sum_i (g_i - M_i theta) = 0 for p unknowns theta, each epoch
// i adding its terms g_i (p values) and M_i (p x p): the normal equations of
// a least-squares fit (M_i = A_i^T A_i, g_i = A_i^T y_i), or estimating
// equations that are not symmetric (the joint radial and time-offset fit of
// orbit_signatures.hpp, whose time offset rests on the along track alone).
// The solution theta = (sum M_i)^-1 sum g_i; its errors are those of
// difference_estimates.hpp: each block's share A^-1 (g_B - M_B theta), A =
// sum M_i, through the Bartlett-weighted variance of newey_west.hpp.
//
// Blocks: the first epoch starts block 0; their length is the smallest power
// of two seconds, at least 1 s, not below the step from the first epoch to
// the next different one (so that records of an orbit at 60 s fall into
// adjacent 64-s blocks, and a 20 Hz product's into 1-s ones); beyond
// kMaxBlocks they are merged pairwise and their length doubled, as often as
// needed. Epochs are added in time order; one out of order starts a block
// of its own.
class BlockEquations {
 public:
  // The most blocks kept: (p + p^2) doubles each, some 7 MB at p = 7.
  static constexpr std::size_t kMaxBlocks = std::size_t{1} << 14;

  // Equations of `unknowns` unknowns, 1 ... kMaxSmallSystem.
  explicit BlockEquations(std::size_t unknowns);

  // Adds the terms of the epoch `ttai` (s): `g` of unknowns() values and `m`
  // of unknowns()^2 (row-major). The caller adds only finite terms.
  void add(double ttai, const double* g, const double* m);

  std::size_t unknowns() const { return unknowns_; }
  std::uint64_t epochs() const { return epochs_; }

  // The solution and what its variances need.
  struct Solution {
    bool solved = false;          // false: no epoch, or the equations singular
    std::vector<double> theta;    // unknowns() values
    std::vector<std::int64_t> index;  // the blocks' indices
    std::vector<double> shares;   // block-major: shares[b * p + j], block b's share of theta_j's error

    // The variance of w . theta for the weights `w` (unknowns() values),
    // from the blocks' shares s_B = w . share_B:
    //  1. the shares summed over blocks twice as long as often as their
    //     lag-one autocorrelation exceeds 0.3 while 16 blocks or more
    //     remain (errors correlated over minutes then lie in nearly
    //     independent blocks, which a Bartlett lag of a few blocks misses);
    //  2. prewhitened (Andrews and Monahan, Econometrica 60(4):953-966,
    //     1992): e_B = s_B - rho s_(B-1) over adjacent blocks, rho the
    //     lag-one autocorrelation with Kendall's small-sample correction
    //     rho + (1 + 3 rho) / G, in [0, 0.97]; newey_west_variance of e over
    //     (1 - rho)^2;
    //  3. times (G - 1) / (G - p), the degrees of freedom the p unknowns
    //     take from G blocks (newey_west_variance holds G / (G - 1)), and
    //     times (t_0.975(G - p) / z_0.975)^2, so that two standard errors
    //     keep 95 % where the blocks are few.
    // Measured: bench/signatures_coverage.py (doc/outputs.md, "Signatures").
    // NaN when not solved, or with G <= p blocks after step 1.
    // Fixed order of every sum: equal inputs give equal bits.
    double variance(std::span<const double> w) const;
  };
  Solution solve() const;

 private:
  // Adds the terms g (p values) and m (p^2) to the block sums at `into`.
  void add_terms(double* into, const double* g, const double* m) const;
  void coarsen();

  std::size_t unknowns_;
  std::size_t stride_;              // p + p^2 doubles per block: g then M
  std::uint64_t epochs_ = 0;
  double first_ttai_ = 0.0;
  double block_seconds_ = 0.0;      // 0 until a second epoch sets it
  std::vector<std::int64_t> index_; // per block
  std::vector<double> blocks_;      // stride_ doubles per block
};
