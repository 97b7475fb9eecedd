#include "report/summary_json.hpp"

#include <cmath>

#include "report/json_figures.hpp"
#include "report/orbit_signatures_json.hpp"
#include "version.hpp"

namespace {

constexpr double kMillimetresPerMetre = 1000.0;
constexpr int kIndent = 2;

// {"named": as the file names its satellite, "satellite": the table's name
// of it}, each null when there is none.
Json identity(const SatelliteIdentity& id) {
  return {{"named", id.named.empty() ? Json(nullptr) : Json(id.named)},
          {"satellite", id.satellite != nullptr ? Json(id.satellite->name) : Json(nullptr)}};
}

}  // namespace

std::string summary_json(const RunSummary& summary, const char* orbit_path, const char* product_path) {
  const EpochCounts& counts = summary.counts;
  const DifferenceStatistics& d = summary.differences;
  const bool compared = d.count() > 0.0;

  Json json;
  json["quelmar_version"] = kQuelmarVersion;
  json["orbit_file"] = orbit_path;
  json["product_file"] = product_path;
  const ProductDescription& product = summary.product;
  json["product"] = {{"measurement_file", product.measurement_file},
                     {"layout", product.layout},
                     {"rate_hz", product.rate_hz},
                     {"time_scale", product.time_scale},
                     {"mission", product.mission.empty() ? Json(nullptr) : Json(product.mission)},
                     {"ssha", product.has_ssha}};
  Json provenance = Json::object();
  for (const auto& [key, value] : provenance_by_key(summary.orbit.provenance)) provenance[key] = value;
  json["orbit"] = {{"format", summary.orbit.format},
                   {"class", summary.orbit.orbit_class},
                   {"provenance", provenance}};
  const SatelliteMatch match = match_satellites(summary.product_satellite, summary.orbit_satellite);
  json["satellite"] = {{"product", identity(summary.product_satellite)},
                       {"orbit", identity(summary.orbit_satellite)},
                       {"matched", match == SatelliteMatch::kUnknown ? Json(nullptr)
                                                                      : Json(match == SatelliteMatch::kSame)}};
  json["ellipsoid"] = {{"semi_major_axis_m", figure(true, summary.semi_major_axis)},
                       {"flattening", figure(true, summary.flattening)},
                       {"source", summary.ellipsoid_source},
                       {"name", summary.ellipsoid_name.empty() ? Json(nullptr) : Json(summary.ellipsoid_name)}};
  json["epochs"] = {{"product", summary.product_epochs},
                    {"compared", static_cast<std::uint64_t>(d.count())},  // a whole number below 2^53
                    {"skipped",
                     {{"before_orbit", counts.before_orbit},
                      {"after_orbit", counts.after_orbit},
                      {"orbit_gap", counts.orbit_gap},
                      {"interpolation_failed", counts.interpolation_failed},
                      {"altitude_missing", counts.altitude_missing}}}};
  json["warnings"] = {{"latitude", counts.latitude_warnings},
                      {"longitude", counts.longitude_warnings},
                      {"altitude", counts.altitude_warnings}};
  json["ssha_fills"] = counts.ssha_fills;
  json["altitude_difference_mm"] = {
      {"mean", figure(compared, d.mean() * kMillimetresPerMetre)},
      {"standard_deviation", figure(compared, d.standard_deviation() * kMillimetresPerMetre)},
      {"rms", figure(compared, summary.rms_mm)},
      {"minimum", figure(compared, d.minimum() * kMillimetresPerMetre)},
      {"minimum_ttai", figure(compared, d.minimum_ttai())},
      {"maximum", figure(compared, d.maximum() * kMillimetresPerMetre)},
      {"maximum_ttai", figure(compared, d.maximum_ttai())}};
  json["compared_ttai"] = {{"first", figure(compared, d.first_ttai())}, {"last", figure(compared, d.last_ttai())}};
  const DifferenceEstimates& e = summary.estimates;
  json["estimates"] = {{"radial_bias_mm", estimate(e.radial_bias_mm(), "value", "standard_error")},
                       {"time_tag_bias_us", estimate(e.time_tag_bias_us(), "value", "standard_error")},
                       {"along_track_mm", estimate(e.along_track_mm(), "mean", "standard_deviation")},
                       {"cross_track_mm", estimate(e.cross_track_mm(), "mean", "standard_deviation")},
                       {"along_track_residual_mm",
                        estimate(e.along_track_residual_mm(), "mean", "standard_deviation")}};
  json["signatures"] = summary.signatures ? signatures_json(summary.signatures->result()) : Json(nullptr);

  // Paths come from the command line and may hold any bytes; the replacement
  // keeps the document valid JSON instead of failing.
  return json.dump(kIndent, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string json_string(std::string_view text) {
  return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}
