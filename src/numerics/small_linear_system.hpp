// Dense square linear systems of a few unknowns: the normal and estimating
// equations of the orbit signatures (report/orbit_signatures.hpp).
#pragma once

#include <cstddef>

// The most unknowns a system may have.
inline constexpr std::size_t kMaxSmallSystem = 8;

// Solves a x = b for the n x n matrix `a` (row-major, a[i * n + j]) and the
// right-hand side `b` (n values), 1 <= n <= kMaxSmallSystem, writing x to `x`
// (n values; may be `b`). Returns false, `x` unspecified, when n is out of
// range, a value is not finite, or a pivot is at most n x 2^-52 times the
// largest entry of `a` (the matrix singular to the working precision: a
// system of fewer equations than unknowns comes out so, where rounding
// would leave its pivots tiny rather than zero). The unknowns' units are
// the caller's to choose so that the entries are of like size.
//
// Method: Gaussian elimination with partial pivoting (Golub and Van Loan,
// Matrix Computations, 4th ed., algorithm 3.4.1), in a fixed order of
// operations, so that equal inputs give equal bits. Partial pivoting rather
// than a Cholesky factorisation, because the joint radial and time-offset
// equations are not symmetric; for the symmetric positive definite Helmert
// normal matrices it is as stable (backward error a small multiple of the
// unit roundoff times the growth factor, 1 for such matrices). Measured on
// the matrices of a day's generated pair (condition numbers near 1e4 once
// the unknowns are in mm, ppb and mas): residual |a x - b| / (|a| |x|) below
// 1e-16.
bool solve_small_system(std::size_t n, const double* a, const double* b, double* x);

// The inverse of the n x n matrix `a` (row-major) into `inverse` (n * n
// values), column by column through solve_small_system; false as it is.
bool invert_small_matrix(std::size_t n, const double* a, double* inverse);
