// Filling the record of one compared epoch from its report row and the
// orbit state.
#pragma once

#include <cstddef>

#include "product/ncproduct.hpp"
#include "report/epoch_differences.hpp"
#include "report/pair_epoch.hpp"
#include "report/report_row.hpp"

// Fills `outcome` for the compared epoch `k` of the slice `product` (of the
// product described by `header`), whose report row is `row` and whose
// interpolated orbit state is the position `xyz` (m) and velocity `vel`
// (m/s), Earth-fixed: the packed product values, and the position difference
// (orbit minus product, the product's latitude, longitude and altitude taken
// to an Earth-fixed position on its ellipsoid by gd2xyz) in the orbit's
// frame; and what the estimates take beside it: the epoch, the altitude
// difference, the orbit's altitude rate (its velocity along the ellipsoid's
// normal at its own latitude and longitude) and that normal's along-track
// component; and when `terms` is not null, what the signatures take of
// the pair of the product (the reference) and the orbit at it, in the frame
// of the orbit's Earth-fixed state (orbit_signatures.hpp). Leaves `status`
// as it is.
void fill_compared_outcome(const ProductHeader& header, const ProductSlice& product, std::size_t k,
                           const ReportRow& row, const double xyz[3], const double vel[3], EpochDifferences* outcome,
                           PairTerms* terms);
