// One pair of a comparison of sources, as the run keeps it for its report's
// last table, its summary and its -diffs file.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "compare/pair_statistics.hpp"
#include "orbit/satellites.hpp"
#include "report/orbit_signatures.hpp"
#include "report/pair_differences.hpp"

struct ComparedPair {
  std::size_t reference = 0;  // the reference's place among the sources, from 0
  std::size_t other = 0;      // the other source's place, from 0
  SatelliteMatch satellites = SatelliteMatch::kUnknown;  // of the two sources' satellites
  PairStatistics statistics;
  // The signatures of the compared epochs, added in the reference's order
  // as they come; made only when a summary asks for them.
  std::optional<SignatureAccumulator> signatures;
};

// What the comparison was asked to do, as the summary records it.
struct ComparisonDescription {
  const char* frame = "earth-fixed";  // "earth-fixed" or "inertial"
  double step_s = 0.0;                // the grid's step (s), 0: at the reference's records
  int helmert_parameters = 3;         // 3 or 7
};
