// How good an orbit file's orbit is, as the file itself says: the class an
// archive check prefers one orbit over another by.
#pragma once

#include <string_view>

enum class OrbitClass {
  kPrecise,     // a precise (fitted, final) orbit
  kRestituted,  // a restituted (near-real-time, medium) orbit
  kPredicted,   // a predicted or extrapolated orbit
  kUnknown,     // the file does not say
};

// The name of `orbit_class`: "precise", "restituted", "predicted", "unknown".
const char* orbit_class_name(OrbitClass orbit_class);

// The class an SP3 file's orbit type (columns 53-55 of its first line,
// blanks around it allowed) says: FIT (fitted) and HLM (fitted, then
// Helmert-transformed) are precise, EXT (extrapolated or predicted) and BCT
// (broadcast, a prediction) predicted; any other is unknown.
OrbitClass sp3_orbit_class(std::string_view orbit_type);

// The class an Earth Explorer orbit file's File_Type says: one naming a
// precise orbit (POE, as in AUX_POEORB) is precise, a restituted or medium
// one (RES, MOE: AUX_RESORB, MPL_ORBRES, AUX_MOEORB) restituted, a
// predicted one (PRE, PRD: AUX_PREORB, MPL_ORBPRE) predicted, in that order
// of precedence; any other is unknown.
OrbitClass eof_orbit_class(std::string_view file_type);
