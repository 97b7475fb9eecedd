// The summary of a comparison of sources as a JSON document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compare/compared_pair.hpp"
#include "compare/position_source.hpp"

// Returns the JSON text of the comparison's summary: an object, indented by
// two spaces, ending in a line end, with these keys in this order:
//   "quelmar_version"  string
//   "mode"             "compare"
//   "frame"            "earth-fixed" or "inertial": the velocity of the frame
//   "epochs"           "reference" (its records) or "grid"
//   "step_s"           the grid's step, s (null at the records)
//   "helmert_parameters"  3 or 7
//   "sources"          array, in the command line's order (the first the
//                      reference): see source_json in the .cpp
//   "pairs"            array: every pair (i, j), i < j, in the order
//                      (0, 1), (0, 2), ..., (1, 2), ...: the source j
//                      against the source i: see pair_json in the .cpp
// doc/outputs.md lists every key. Figures that cannot be formed (no epoch
// compared, not finite) are null; numbers carry the fewest digits that read
// back to the same double; bytes of a path that are not UTF-8 become U+FFFD.
std::string comparison_summary_json(const std::vector<PositionSource>& sources,
                                    const std::vector<ComparedPair>& pairs, const ComparisonDescription& description);
