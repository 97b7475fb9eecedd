// The product step: compares an altimetry product with the orbit table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orbit/orbit_table.hpp"
#include "product/product_reader.hpp"
#include "report/diffs_file.hpp"
#include "report/run_summary.hpp"
#include "report/satellite_check.hpp"

// How a comparison run spreads over threads, and what it reads and checks.
struct ComparisonSettings {
  int threads = 1;               // threads comparing epochs side by side, >= 1
  std::size_t slice_epochs = 0;  // epochs per slice read and compared at once (up to one thread each); 0: chosen from the product's chunks
  ProductChoice product;         // the product's layout (null: from its content) and rate
  SatelliteCheck satellite;      // the orbit's satellite, against the product's (none: nothing to check)
  bool signatures = false;       // with a summary, whether it takes the signatures too (RunSummary::signatures)
};

// Reads the netCDF-4 altimetry product `path`, interpolates the orbit table
// `orbit` (any number of records, none at all allowed) to each product epoch, compares the
// geodetic position with the product's, and writes the report to standard
// output: per epoch its warnings, then its row unless it was skipped (outside
// the orbit, across a hole in it, not interpolated, or without a product
// altitude), and finally the RMS of the altitude differences in millimetres.
// Returns once the report is complete and has reached standard output:
// kExitSuccess when at least one epoch was compared, kExitNothingCompared
// (with the line "WARNING: No epoch was compared: ..." on standard error)
// when none was, kExitBeyondOrbitError (with warn_beyond_orbit_error's line
// on standard error) when the RMS is beyond any orbit's error; the caller
// ends the process with that status.
// Once the product's header is read, and before anything is compared, the
// product's satellite is checked against settings.satellite
// (check_product_satellite): a product and an orbit of different satellites
// end the process with status 1.
// A product that cannot be read ends the process with status 2; a geodetic
// conversion that does not converge, or a report that cannot be written
// ("ERROR: Could not write the report" on standard error), ends it with status 1.
//
// summary: optional out; when not null, it is reset and, on return, holds
// the product's ellipsoid and epoch count, what became of each epoch, the
// statistics of the altitude differences and the printed RMS. The report is
// the same byte for byte either way. With a summary, each epoch's
// differences (EpochDifferences) are formed, their estimates kept in
// summary->estimates.
//
// settings: the number of threads and the slice length. The product is read
// a slice at a time, never whole; the report, standard error, the summary
// and the exit status are the same byte for byte whatever the settings,
// except that a product that cannot be read in a later slice ends the
// process after the report of the slices before it.
//
// diffs: optional; when not null (summary must not be null then), it is
// begun once the product's header is read and given every epoch's
// differences in product order; the caller finishes it.
int interpPosVekToncfile(const char* path, const OrbitTable& orbit, RunSummary* summary = nullptr,
                         const ComparisonSettings& settings = {}, DiffsFile* diffs = nullptr);
