// The summary of one comparison run as a JSON document.
#pragma once

#include <string>
#include <string_view>

#include "report/run_summary.hpp"

// Returns the JSON text of the run's summary: an object, indented by two
// spaces, ending in a line end, with these keys in this order:
//   "quelmar_version"  string, the version of this program
//   "orbit_file"       string, `orbit_path` as given
//   "product_file"     string, `product_path` as given
//   "product"          {"measurement_file": the file read (a product
//                      folder's measurement file), "layout", "rate_hz",
//                      "time_scale" of its epochs ("TAI" or "UTC"),
//                      "mission" (null when not named), "ssha": false when
//                      the rate has none}
//   "orbit"            {"format": the orbit format's --describe name
//                      ("sp3"), "class": its orbit class ("precise"),
//                      "provenance": {key: value, ...}, who made the orbit as
//                      its file says (provenance_by_key: a recurring key's
//                      values joined with "\n"), {} when it says nothing}
//   "satellite"        {"product", "orbit": {"named": as the product's
//                      mission attribute or the orbit file names it,
//                      "satellite": the satellite it is, as the table of
//                      known satellites names it}, each null when there is
//                      none; "matched": true when both are one satellite,
//                      false when they are two (-any-satellite), null when
//                      either is unknown}
//   "ellipsoid"        {"semi_major_axis_m", "flattening", "source": where
//                      it came from ("attribute", "mission default",
//                      "option"), "name": the named ellipsoid it is
//                      ("wgs84"; null when given by its numbers)}
//   "epochs"           {"product", "compared", "skipped": {"before_orbit",
//                      "after_orbit", "orbit_gap", "interpolation_failed",
//                      "altitude_missing"}}: counts
//   "warnings"         {"latitude", "longitude", "altitude"}: counts
//   "ssha_fills"       count of compared epochs without ssha
//   "altitude_difference_mm"  {"mean", "standard_deviation", "rms",
//                      "minimum", "minimum_ttai", "maximum", "maximum_ttai"}:
//                      orbit minus product over the compared epochs, mm
//                      (the epochs in TAI s)
//   "compared_ttai"    {"first", "last"}: TAI s, in product order
//   "estimates"        {"radial_bias_mm", "time_tag_bias_us": {"value",
//                      "standard_error", "epochs"}; "along_track_mm",
//                      "cross_track_mm", "along_track_residual_mm": {"mean",
//                      "standard_deviation", "epochs"}}: see DifferenceEstimates;
//                      figures null when they cannot be formed
//   "signatures"       the product (the reference) and the orbit as a pair:
//                      signatures_json (orbit_signatures_json.hpp) of the
//                      radial fit, its days and the Helmert translations
// Every figure of "altitude_difference_mm" and "compared_ttai" is null when
// no epoch was compared, as is any figure that is not finite. Numbers are
// written with the fewest digits that read back to the same double. Bytes
// of a path that are not UTF-8 are replaced by U+FFFD.
std::string summary_json(const RunSummary& summary, const char* orbit_path, const char* product_path);

// `text` as a JSON string, escaped as the summary escapes its texts: in
// quotes, with no space or line end added; bytes that are not UTF-8 are
// replaced by U+FFFD.
std::string json_string(std::string_view text);
