// The comparison of the orbit with the product over one slice of epochs:
// the part of a run that may go on for several slices at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/text_buffer.hpp"
#include "orbit/orbit_gap.hpp"
#include "numerics/orbit_view.hpp"
#include "orbit/orbit_table.hpp"
#include "product/ncproduct.hpp"
#include "report/epoch_differences.hpp"
#include "report/epoch_outcome.hpp"
#include "report/pair_epoch.hpp"

// One slice of consecutive product epochs on its way through a run: its
// values as read, then what the comparison made of them.
struct EpochSlice {
  ProductSlice product;  // the epochs' values; product.first and product.count place the slice
  int read_status = 0;   // the library's status of reading them; not 0: nothing below is filled

  // Filled by compare_slice:
  std::vector<EpochOutcome> outcomes;  // one per epoch compared, in epoch order
  std::vector<EpochDifferences> differences;  // the same epochs' differences, when asked for; empty otherwise
  std::vector<PairTerms> signature_terms;     // the compared epochs' signature terms in epoch order, when asked for
  TextBuffer report;                   // the epochs' warnings and rows, in report order
  std::string diagnostics;             // what the interpolation wrote for standard error, in epoch order
  // -1, or the exit status of an end of the process that the epoch after the
  // last outcome called for: the run ends there, once the slices before,
  // the outcomes, the report and the diagnostics are out.
  int exit_status = -1;
};

// Compares the orbit with the product at each epoch of `slice` (its
// product values read, read_status 0), in epoch order: per epoch its
// warnings, then its row unless it is skipped (outside the orbit, across a
// hole in it, not interpolated, or without a product altitude), into
// slice->report, and its outcome into slice->outcomes. Stops at an epoch
// whose geodetic conversion calls for the end of the process
// (slice->exit_status set; that epoch has no outcome nor report text).
// With `with_differences`, slice->differences gets each epoch's differences
// too (the interpolation then computes the velocity as well), and with
// `with_signature_terms` each compared epoch's signature terms into
// slice->signature_terms (else left empty).
// Thread-safe for distinct slices: `header`, `orbit` and `gaps` are only read.
void compare_slice(const ProductHeader& header, const OrbitView& orbit, const OrbitGapCheck& gaps, EpochSlice* slice,
                   bool with_differences, bool with_signature_terms);
