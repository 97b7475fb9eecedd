// A product along a real orbit: an SP3 or EOF file read with quelmar's own
// readers and interpolated at the product epochs with quelmar's own numerics
// (interporb: 8-point Lagrange polynomials, then xyz2gd on the product's
// ellipsoid), so that quelmar run on the orbit and the product differs from
// it by the product's packing only.
#pragma once

#include <vector>

#include "options.hpp"
#include "orbit/orbit_table.hpp"

namespace samplegen {

// The product epochs along the orbit `orbit` (read from `o.real_orbit_path()`,
// at least one record), TAI seconds since 2000-01-01 00:00:00, ascending.
// Offsets count from the orbit's first record, t0. The product span runs from
// o.product_start to o.product_start + o.product_duration (the end left out),
// or, when o.product_duration is NaN (not given), to the orbit's last record
// included, at a rate (not o.at_records) for at most an hour (the end left
// out); it must lie inside the orbit. The epochs are
//   t0 + o.product_start + i / o.rate, i = 0, 1, ... inside the span; or, with
//   o.at_records, the epochs of every o.record_step-th record inside the span
//   (from the first), each moved by o.record_offset.
// Each epoch's position (its time tag o.late_us late) must lie inside the
// orbit; where the start was not given (o.product_start_given false) the
// leading epochs whose positions lie before the orbit are left out, and where
// the duration was not given the trailing ones whose positions lie after it.
// The epochs whose interpolation would reach across a hole in the orbit
// (orbit/orbit_gap.hpp, as quelmar tells them) are left out, with a line
// on standard error saying how many and where.
// Ends the process with kExitFailure, after a message naming the file on
// standard error, when the span is not inside the orbit, holds no epoch, or
// an epoch lies outside the orbit (then naming the option to change).
std::vector<double> epochs_along_orbit(const Options& o, const OrbitTable& orbit);

// Reads the orbit of `o` (--sp3 with --sat, or --eof), writes the product
// along it to o.product_path in the layout of `o` (and, when o.orbit_given,
// the orbit's records outside the gap to o.orbit_path as pos_vek), then a
// line naming the files on standard output, and ends the process with
// kExitSuccess. The product's positions are the interpolated ones on WGS 84,
// with their faults (o.bias, o.radial_bias_mm, o.late_us), packed finely
// (5e-8 deg latitude, 1e-7 deg longitude in [-180, 180) or 2e-7 deg in
// [0, 360), 0.1 mm altitude about the middle of the heights) or as the
// layout fixes it (cryosat), with the synthetic ssha of o.seed, in the
// conventions of o.conventions. Ends the process with kExitFailure, after a
// message naming the file (the reader's, or the generator's), when the orbit
// cannot be read or holds fewer than 8 records, the epochs or the gap do not
// fit it, a height cannot be packed, or the orbit is too long for a pos_vek
// file; with kExitNetcdf when the product cannot be written. Files are
// written only once every check has passed.
[[noreturn]] void write_along_real_orbit(const Options& o);

}  // namespace samplegen
