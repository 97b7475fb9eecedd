// The signatures of a pair of position sources as a JSON object, in the
// summaries of a product check and of a comparison of sources.
#pragma once

#include "report/json_figures.hpp"
#include "report/orbit_signatures.hpp"

// The object, keys in this order (every figure null where it is NaN):
//   "frame"               "earth_fixed" or "inertial": the velocity of the orbit frame
//   "radial_fit"          the fit over every epoch (below)
//   "radial_fit_by_day"   [the fit of each UTC day, with "day": "YYYY-MM-DD" first], in time order
//   "helmert"             {"parameters": 3 or 7, "epochs",
//                         "translation_mm": {"x", "y", "z"},
//                         "scale_ppb", and "rotation_mas": {"x", "y", "z"}
//                         (null with 3 parameters)}
// and a fit is
//   {"epochs", "bias_mm",
//    "once_per_revolution": {"amplitude_mm", "phase_deg"},
//    "twice_per_revolution": {"amplitude_mm", "phase_deg"},
//    "time_offset_us"}
// where each estimate is {"value", "standard_error"} (RadialFit, HelmertFit).
Json signatures_json(const OrbitSignatures& signatures);
