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
// Blocks: the epochs are summed by seconds of TAI, second f holding the
// epochs of floor(t / 1 s) = f, each second's terms in the order they come;
// the blocks of the variance are 2^L seconds long, block k the seconds f
// with f >> L = k, its sums those of its halves added (the first half's
// plus the second's, down to the seconds' own), whatever the order the
// seconds came in. 2^L is the smallest power of two seconds, at least 1 s,
// not below the step from the first epoch to the next different one (so
// that records of an orbit at 60 s fall into adjacent 64-s blocks, and a
// 20 Hz product's into 1-s ones); beyond kMaxBlocks the blocks are merged
// pairwise and their length doubled, as often as needed. The grid is
// absolute, not counted from the first epoch: sums of seconds formed
// apart (on other threads, add_second) then give the very bits that adding
// their epochs one by one gives. Epochs are added in time order; one out of
// order starts a block of its own.
//
// What one second of epochs, summed apart from the equations, says of them
// (add_second).
struct SecondSums {
  std::int64_t second = 0;    // floor(t / 1 s) of its epochs
  std::uint64_t epochs = 0;   // > 0
  double first_ttai = 0.0;    // s, its first epoch
  double next_ttai = 0.0;     // s, its first epoch other than first_ttai; NaN when all are first_ttai
};

class BlockEquations {
 public:
  // The most blocks kept: (p + p^2) doubles each, some 7 MB at p = 7.
  static constexpr std::size_t kMaxBlocks = std::size_t{1} << 14;

  // Equations of `unknowns` unknowns, 1 ... kMaxSmallSystem.
  explicit BlockEquations(std::size_t unknowns);

  // Adds the terms of the epoch `ttai` (s): `g` of unknowns() values and `m`
  // of unknowns()^2 (row-major). The caller adds only finite terms.
  void add(double ttai, const double* g, const double* m);

  // Adds the sums of one second's epochs formed apart: `sums` holds g then
  // m (unknowns() + unknowns()^2 values) summed over them in order, from
  // the first epoch's terms on. The same to the bit as add() of each epoch,
  // when the second's epochs are all the epochs of that second (a second
  // whose first epochs came by add() continues by add() alone).
  void add_second(const SecondSums& second, const double* sums);

  std::size_t unknowns() const { return unknowns_; }
  std::uint64_t epochs() const { return epochs_; }

  // The solution and what its variances need.
  struct Solution {
    bool solved = false;          // false: no epoch, or the equations singular
    std::vector<double> theta;    // unknowns() values
    std::vector<std::int64_t> index;  // the blocks' indices
    std::vector<double> shares;   // block-major: shares[b * p + j], block b's share of theta_j's error
    std::vector<double> leverages;  // block-major: leverages[(b * p + j) * p + k], (A^-1 M_B)_jk of block b:
                                    // the part of every block's share the fit takes back, share_B = gross_B - leverage_B sum_D gross_D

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
    //  3. times (G - 1) / nu and (t_0.975(nu) / z_0.975)^2 (newey_west_variance
    //     holds G / (G - 1)), nu = G - p_w (L + 1) the degrees of freedom
    //     left: the fit takes back some p_w unknowns from this estimate's
    //     shares, p_w the blocks' leverages on it (taken_unknowns in
    //     block_equations.cpp; leverages as in Bell and McCaffrey's bias
    //     reduction of clustered errors, Survey Methodology 28(2):169-181,
    //     2002): 1 for a mean, near p for the radial bias over 1.6
    //     revolutions, whose terms its harmonics share; each over the
    //     Bartlett kernel's L + 1 blocks (L newey_west_lag of e), the leading
    //     term of the kernel's shortfall on an estimated mean, (L + 1) / G
    //     (its fixed-b bias: Kiefer and Vogelsang, Econometrica
    //     73(6):2093-2156, 2005). Where the errors are correlated over many
    //     blocks of a short arc, L + 1 and p_w are both large and the few
    //     independent stretches are counted as such; with independent
    //     errors over many blocks the factor is near 1.
    // Measured (bench/signatures_coverage.py; doc/outputs.md, "Signatures"):
    // 95 to 98 % of each estimate within 2 standard errors over arcs of 3
    // hours to 3 days, errors independent or correlated over up to 10
    // minutes; 93.8 to 97.5 % on the 3-hour arcs alone, within two binomial
    // standard errors of 95 %, where (G - 1) / (G - p) for every estimate
    // gave 90 % for the bias and the once-per-revolution amplitude.
    // NaN when not solved (or the shares and leverages are not those of
    // index), with G <= p blocks after step 1, or with nu
    // below 2 (where the quantile's expansion would be 11 % short at 1).
    // Fixed order of every sum: equal inputs give equal bits; the blocks'
    // indices matter only as neighbours and by index >> k, not where they
    // start.
    double variance(std::span<const double> w) const;
  };
  Solution solve() const;

 private:
  // Adds the terms g (p values) and m (p^2) to the block sums at `into`.
  void add_terms(double* into, const double* g, const double* m) const;
  // Sets the blocks' length from the epoch `ttai`, the first epoch's or,
  // until a step is known, a later one.
  void note_epoch(double ttai);
  // The sums of second f, to be added to: a new one when f is not the open second's.
  double* second_sums(std::int64_t f);

  std::size_t unknowns_;
  std::size_t stride_;               // p + p^2 doubles per block: g then M
  std::uint64_t epochs_ = 0;
  bool started_ = false;             // whether an epoch came
  double first_ttai_ = 0.0;          // s, the first epoch
  int level_ = -1;                   // L: blocks of 2^L s; -1 until a second epoch sets it
  // The seconds of the block still open (the last), in the order they came.
  std::vector<std::int64_t> open_index_;
  std::vector<double> open_sums_;    // stride_ doubles per second
  // The blocks closed, each the sums of its seconds merged by halves.
  std::vector<std::int64_t> index_;  // per block
  std::vector<double> blocks_;       // stride_ doubles per block
};
