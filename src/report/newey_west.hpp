// The variance of an estimate from its blocks' shares of its error, allowing
// for shares correlated from block to block (the residuals along a track).
#pragma once

#include <cstdint>
#include <span>

// The epochs of a fit are summed over blocks of a fixed length of time;
// `index[i]` is block i's floor((t - t_first) / length), increasing, and
// `share[i]` its share of the estimate's error, A^-1 psi_i for the fit's
// matrix A and the block's residual sums psi_i (the linearisation theta -
// theta0 = A^-1 sum psi_i). Returns the heteroscedasticity and
// autocorrelation consistent variance of the estimate: the Bartlett-weighted
// sum of the shares' products by index up to a lag L,
//   (sum s_i^2 + 2 max(0, sum_{0 < index_i - index_j <= L} (1 - (index_i - index_j) / (L + 1)) s_i s_j)) G / (G - 1)
// for G blocks (White, Econometrica 48(4):817-838, 1980; Newey and West,
// Econometrica 55(3):703-708, 1987). L is the larger of floor(4 (G /
// 100)^(2/9)) (Newey and West, Review of Economic Studies 61(4):631-653,
// 1994) and Andrews's AR(1) plug-in lag for the shares' lag-one
// autocorrelation over adjacent blocks (Econometrica 59(3):817-858, 1991),
// below G. A negative sum of lagged products is taken as no correlation: the
// correlation widens an error, never narrows it. G / (G - 1) is the usual
// small-sample factor of clustered errors. NaN with fewer than two blocks.
// The sums run in index order: equal inputs give equal bits.
double newey_west_variance(std::span<const std::int64_t> index, std::span<const double> share);

// The lag L, in blocks, that newey_west_variance takes for these shares (0
// with fewer than two blocks).
std::int64_t newey_west_lag(std::span<const std::int64_t> index, std::span<const double> share);
