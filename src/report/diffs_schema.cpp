/*
 * Holds the layout of the -diffs file as constant tables: attribute rows for each variable, a
 * table naming the variables with their types, the global attributes, and the estimates added at
 * the end. A row carries either literal text or bytes, or a DiffsValue that tells the writer which
 * value of the product or run to bind to it. The accessors at the end hand out views of these
 * tables, whose row order is the order of writing. Nothing here is computed from a run except the
 * estimate names, which are joined on request.
 */
#include "report/diffs_schema.hpp"

#include "report/epoch_outcome.hpp"

namespace {

constexpr const char* kTimeUnits = "seconds since 2000-01-01 00:00:00";
constexpr const char* kTimeTaiUnits = "seconds since 2000-01-01 00:00:00.0";

// epoch_status's values: every EpochStatus, in its order.
constexpr signed char kStatusValues[] = {0, 1, 2, 3, 4, 5};
// warnings' masks: the warnings of a compared epoch the file keeps.
constexpr signed char kWarningMasks[] = {kLatitudeWarning, kLongitudeWarning, kAltitudeWarning};

// The comment of the three position differences.
constexpr const char* kFrameComment =
    "Orbit minus product, both as Earth-fixed positions on the product's ellipsoid, in the orbit's frame at "
    "the epoch: radial along the position, cross-track along position x velocity, along-track completing the "
    "right-handed frame.";

using V = DiffsValue;

// The UTC dates, for the readers that decode dates (and select by them).
constexpr DiffsAttribute kTime[] = {
    {"_FillValue", V::kFill},
    {"long_name", V::kText, "product epoch (UTC)"},
    {"units", V::kText, kTimeUnits},
    {"standard_name", V::kText, "time"},
    {"calendar", V::kText, "standard"},
    {"axis", V::kText, "T"},
    {"comment", V::kLeapTableText,
     "UTC, from the product's TAI epochs (time_tai) less TAI - UTC at each epoch, from the leap-second table "
     "(%s). The fill value marks an epoch that has no such count: within an inserted leap second (23:59:60, "
     "which a count of 86400-second days cannot name), before 1972 or from the table's expiry on; "
     "time_tai holds every epoch."},
};
// Has no _FillValue row, unlike kTime: every epoch has a TAI time, even one whose UTC count does
// not exist.
constexpr DiffsAttribute kTimeTai[] = {
    {"long_name", V::kText, "product epoch"},
    {"units", V::kText, kTimeTaiUnits},
    {"standard_name", V::kText, "time"},
    {"calendar", V::kText, "standard"},
    {"axis", V::kText, "T"},
    {"comment", V::kText,
     "Time scale TAI (International Atomic Time), which has no leap seconds: the product's own time_tai. "
     "A decoder that reads these as UTC dates is ahead of UTC by TAI - UTC (37 s since 2017)."},
};
// Readers pair flag_values and flag_meanings by position, so status 3 reads as orbit_gap. A new
// EpochStatus needs its value and its word at the same place in both lists.
constexpr DiffsAttribute kStatus[] = {
    {"long_name", V::kText, "what became of the product epoch"},
    {"flag_values", V::kBytes, nullptr, kStatusValues},
    {"flag_meanings", V::kText, "compared before_orbit after_orbit orbit_gap interpolation_failed altitude_missing"},
    {"comment", V::kText, "Every epoch but a compared one is skipped: it has no report row and only fill values."},
};
// Masks rather than values, because compare_epoch ORs the warnings together and one epoch may
// carry several. The limits in the comment repeat kAngleTolerance and kAltitudeTolerance of
// epoch_comparison.cpp and must change with them.
constexpr DiffsAttribute kWarnings[] = {
    {"long_name", V::kText, "warnings of the compared epoch"},
    {"flag_masks", V::kBytes, nullptr, kWarningMasks},
    {"flag_meanings", V::kText, "latitude_differs longitude_differs altitude_differs"},
    {"comment", V::kText,
     "Latitude or longitude differing by more than 5e-6 degree, altitude by more than 1 m (orbit against product)."},
};
// The product's values as it stores them, with its own packing.
constexpr DiffsAttribute kLatitude[] = {
    {"_FillValue", V::kFill},
    {"long_name", V::kText, "product latitude"},
    {"units", V::kText, "degrees_north"},
    {"standard_name", V::kText, "latitude"},
    {"scale_factor", V::kLatitudeScale},
};
// Unpacked, this is the product's longitude as it stands, not brought into [0, 360) as
// orbit_longitude is. A plain subtraction of the two can therefore be a full turn off near 0
// degrees.
constexpr DiffsAttribute kLongitude[] = {
    {"_FillValue", V::kFill},
    {"long_name", V::kText, "product longitude"},
    {"units", V::kText, "degrees_east"},
    {"standard_name", V::kText, "longitude"},
    {"scale_factor", V::kLongitudeScale},
};
// The one packed variable with an offset: the value is stored * scale_factor + add_offset, the
// same order compare_epoch uses.
constexpr DiffsAttribute kAltitude[] = {
    {"_FillValue", V::kFill},
    {"long_name", V::kText, "product altitude above the ellipsoid"},
    {"units", V::kText, "m"},
    {"scale_factor", V::kAltitudeScale},
    {"add_offset", V::kAltitudeOffset},
};
constexpr DiffsAttribute kOrbitLatitude[] = {
    {"_FillValue", V::kFill},
    {"long_name", V::kText, "orbit geodetic latitude"},
    {"units", V::kText, "degrees_north"},
};
// compare_epoch adds 360 to a negative longitude, so -0.5 is stored as 359.5.
constexpr DiffsAttribute kOrbitLongitude[] = {
    {"_FillValue", V::kFill},
    {"long_name", V::kText, "orbit longitude, in [0, 360)"},
    {"units", V::kText, "degrees_east"},
};
// Comparable with product_altitude because the interpolation is given the product's own ellipsoid.
constexpr DiffsAttribute kOrbitHeight[] = {
    {"_FillValue", V::kFill},
    {"long_name", V::kText, "orbit height above the ellipsoid"},
    {"units", V::kText, "m"},
};
// Positive where the orbit lies above the product's altitude.
constexpr DiffsAttribute kAltitudeDifference[] = {
    {"_FillValue", V::kFill},
    {"long_name", V::kText, "altitude difference, orbit minus product"},
    {"units", V::kText, "m"},
};
// The fill value is the netCDF one for the type, not the product's ssha_fill.
constexpr DiffsAttribute kSsha[] = {
    {"_FillValue", V::kFill},
    {"long_name", V::kText, "product sea surface height anomaly"},
    {"units", V::kText, "m"},
    {"scale_factor", V::kSshaScale},
};
// A higher orbit raises the sea surface by as much: an ssha of 0.12 m with an altitude difference
// of 0.25 m gives 0.37 m.
constexpr DiffsAttribute kCorrectedSsha[] = {
    {"_FillValue", V::kFill},
    {"long_name", V::kText, "ssha plus the altitude difference"},
    {"units", V::kText, "m"},
};
// The position difference in the orbit's frame; single precision keeps
// 6e-8 of the value, far below any difference that matters.
constexpr DiffsAttribute kRadial[] = {
    {"_FillValue", V::kFill},
    {"long_name", V::kText, "radial position difference"},
    {"units", V::kText, "m"},
    {"comment", V::kText, kFrameComment},
};
// With the position along x and the velocity along y, cross-track is z and along-track is y, so a
// positive value puts the orbit ahead of the product.
constexpr DiffsAttribute kAlongTrack[] = {
    {"_FillValue", V::kFill},
    {"long_name", V::kText, "along-track position difference"},
    {"units", V::kText, "m"},
    {"comment", V::kText, kFrameComment},
};
// Positive to the left of the motion, seen from above.
constexpr DiffsAttribute kCrossTrack[] = {
    {"_FillValue", V::kFill},
    {"long_name", V::kText, "cross-track position difference"},
    {"units", V::kText, "m"},
    {"comment", V::kText, kFrameComment},
};
// Turns an along-track difference into time: 0.007 m at 7000 m/s is 1 microsecond.
constexpr DiffsAttribute kAlongSpeed[] = {
    {"_FillValue", V::kFill},
    {"long_name", V::kText, "orbit speed along the track (Earth-fixed)"},
    {"units", V::kText, "m s-1"},
};

// A row's index is its DiffsVariable, and its type must match the element type of that series in
// DiffsChunk.
constexpr DiffsVariableSchema kVariables[] = {
    {"time", DiffsType::kDouble, kTime},
    {"time_tai", DiffsType::kDouble, kTimeTai},
    {"epoch_status", DiffsType::kByte, kStatus},
    {"warnings", DiffsType::kByte, kWarnings},
    {"product_latitude", DiffsType::kInt, kLatitude},
    {"product_longitude", DiffsType::kInt, kLongitude},
    {"product_altitude", DiffsType::kInt, kAltitude},
    {"orbit_latitude", DiffsType::kDouble, kOrbitLatitude},
    {"orbit_longitude", DiffsType::kDouble, kOrbitLongitude},
    {"orbit_height", DiffsType::kDouble, kOrbitHeight},
    {"altitude_difference", DiffsType::kDouble, kAltitudeDifference},
    {"ssha", DiffsType::kInt, kSsha},
    {"corrected_ssha", DiffsType::kDouble, kCorrectedSsha},
    {"radial_difference", DiffsType::kFloat, kRadial},
    {"along_track_difference", DiffsType::kFloat, kAlongTrack},
    {"cross_track_difference", DiffsType::kFloat, kCrossTrack},
    {"along_track_speed", DiffsType::kFloat, kAlongSpeed},
};
// Catches a missing or extra row, but not two rows swapped.
static_assert(std::size(kVariables) == kDiffsVariables, "a row for every DiffsVariable");

// The name ending in KEY is a pattern, expanded to one attribute per provenance key.
constexpr DiffsAttribute kGlobals[] = {
    {"Conventions", V::kText, "CF-1.8"},
    {"title", V::kText, "quelmar: altimetry product positions against a precise orbit, per epoch"},
    {"history", V::kHistory},
    {"source", V::kSource},
    {"orbit_file", V::kOrbitFile},
    {"orbit_format", V::kOrbitFormat},
    {"orbit_class", V::kOrbitClass},
    {"product_file", V::kProductFile},
    {"ellipsoid_semi_major_axis", V::kSemiMajorAxis},
    {"ellipsoid_flattening", V::kFlattening},
    {"ellipsoid_source", V::kEllipsoidSource},
    {"ellipsoid_name", V::kEllipsoidName},
    {"product_layout", V::kLayout},
    {"product_rate_hz", V::kRateHz},
    {"product_time_scale", V::kTimeScale},
    {"mission_name", V::kMission},
    {"ssha_comment", V::kTextWithoutSsha, "the product has no ssha at this rate"},
    // CF-style names, one a key of who made the orbit (orbit_provenance_agency).
    {"orbit_provenance_KEY", V::kOrbitProvenance},
};

// Each row points to the DifferenceEstimates method that supplies its figures, called only once
// the estimates exist.
constexpr DiffsEstimate kEstimates[] = {
    {"radial_bias_mm", "", "standard_error", &DifferenceEstimates::radial_bias_mm},
    {"time_tag_bias_us", "", "standard_error", &DifferenceEstimates::time_tag_bias_us},
    {"along_track_mm", "_mean", "standard_deviation", &DifferenceEstimates::along_track_mm},
    {"cross_track_mm", "_mean", "standard_deviation", &DifferenceEstimates::cross_track_mm},
    {"along_track_residual_mm", "_mean", "standard_deviation", &DifferenceEstimates::along_track_residual_mm},
};

}  // namespace

// The view stays valid for the whole run, as the table has static storage.
std::span<const DiffsVariableSchema> diffs_variables() { return kVariables; }

std::span<const DiffsAttribute> diffs_global_attributes() { return kGlobals; }

std::span<const DiffsEstimate> diffs_estimates() { return kEstimates; }

// For along_track_mm this gives along_track_mm_mean, along_track_mm_standard_deviation and
// along_track_mm_epochs.
std::array<std::string, 3> diffs_estimate_names(const DiffsEstimate& estimate) {
  const std::string prefix = estimate.prefix;
  // value_suffix brings its own underscore, or is empty so that a bias keeps the bare prefix;
  // spread has none, so it is added here.
  return {prefix + estimate.value_suffix, prefix + "_" + estimate.spread, prefix + "_epochs"};
}
