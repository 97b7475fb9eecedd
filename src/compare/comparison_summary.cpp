/*
 * Builds the document as one tree of ordered JSON values and turns it to text in a single dump at
 * the end. The sources are walked first, then the pairs, each handed to a helper that returns its
 * finished object; a pair's object uses the same component helper for its whole span and for each
 * day. The helpers share no state, so the order in which keys are written here is their order in
 * the output. Difference statistics arrive in metres and leave in millimetres, and places counted
 * from 0 leave counted from 1.
 */
#include "compare/comparison_summary.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

#include "report/orbit_signatures_json.hpp"
#include "time/gps_tai.hpp"
#include "version.hpp"

namespace {

// Keys keep the documented order rather than an alphabetical one.
using Json = nlohmann::ordered_json;

constexpr double kMillimetresPerMetre = 1000.0;
constexpr int kIndent = 2;

// The summary's names of the components, in PairComponent order.
constexpr const char* kComponentNames[kPairComponents] = {"radial", "along_track", "cross_track", "3d"};
// The summary's names of the reference epochs' fates, in PairEpochStatus order.
constexpr const char* kStatusNames[kPairEpochStatuses] = {"compared",   "before_other",  "after_other",
                                                          "other_gap",  "reference_gap", "not_interpolated"};

// `defined` covers a value with no sample behind it, and isfinite keeps out NaN and infinities,
// for which JSON has no number.
Json figure(bool defined, double value) { return defined && std::isfinite(value) ? Json(value) : Json(nullptr); }
Json text_or_null(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

// {"count", "mean", "rms", "minimum", "maximum"} of one component, mm.
Json component_json(const ComponentStatistics& c) {
  const bool any = c.count() > 0.0;
  const DifferenceStatistics& s = c.running();
  // The count is held as a double, and the cast makes it print as 3 rather than 3.0. A mean of
  // 0.25 m is written as 250.0.
  return {{"count", static_cast<std::uint64_t>(c.count())},
          {"mean", figure(any, s.mean() * kMillimetresPerMetre)},
          {"rms", figure(any, c.rms() * kMillimetresPerMetre)},
          {"minimum", figure(any, s.minimum() * kMillimetresPerMetre)},
          {"maximum", figure(any, s.maximum() * kMillimetresPerMetre)}};
}

Json components_json(const ComponentSet& set) {
  Json json = Json::object();
  // One index picks both the name and the statistics, so kComponentNames must grow with
  // PairComponent: a missing entry would be a null pointer used as a key.
  for (int c = 0; c < kPairComponents; ++c) json[kComponentNames[c]] = component_json(set[c]);
  return json;
}

Json source_json(std::size_t place, const PositionSource& source) {
  const SourceIdentity& s = source.identity;
  const OrbitTable& table = source.table;
  Json provenance = Json::array();
  for (const auto& [key, value] : s.provenance) provenance.push_back({{"key", key}, {"value", value}});
  // The table's epochs are GPS seconds, turned to TAI here. The inner test for an empty table is
  // needed because arguments are evaluated before figure runs: front() must not be called on an
  // empty vector, so 0.0 stands in and comes out as null.
  Json json = {{"index", place + 1},
               {"file", s.path},
               {"kind", s.is_product ? "product" : "orbit"},
               {"format", s.format},
               {"class", text_or_null(s.orbit_class)},
               {"positions", table.t.size()},
               {"first_ttai", figure(!table.t.empty(), table.t.empty() ? 0.0 : tai_from_gps(table.t.front()))},
               {"last_ttai", figure(!table.t.empty(), table.t.empty() ? 0.0 : tai_from_gps(table.t.back()))},
               {"satellites", s.satellites},
               {"satellite",
                {{"named", text_or_null(s.satellite.named)},
                 {"satellite", s.satellite.satellite != nullptr ? Json(s.satellite.satellite->name) : Json(nullptr)}}},
               {"provenance", provenance}};
  // An orbit file gets an explicit null, so the key is present for both kinds of source.
  if (!s.is_product) {
    json["product"] = nullptr;
    return json;
  }
  json["product"] = {{"measurement_file", s.measurement_file},
                     {"layout", s.layout},
                     {"rate_hz", s.rate_hz},
                     {"time_scale", s.time_scale},
                     {"mission", text_or_null(s.mission)},
                     {"ellipsoid",
                      {{"semi_major_axis_m", figure(true, s.ellipsoid.semi_major_axis)},
                       {"flattening", figure(true, s.ellipsoid.flattening)},
                       {"source", s.ellipsoid_source},
                       {"name", s.ellipsoid.name != nullptr ? Json(s.ellipsoid.name) : Json(nullptr)}}},
                     {"epochs", s.product_epochs},
                     {"left_out",
                      {{"altitude_missing", s.altitude_missing},
                       {"epoch_missing", s.epoch_missing},
                       {"not_increasing", s.not_increasing}}}};
  return json;
}

Json pair_json(const ComparedPair& pair) {
  const PairStatistics& p = pair.statistics;
  Json skipped = Json::object();
  // Status 0 is the compared one, reported under its own key, so the loop starts at 1; the skipped
  // counts and the compared count add up to p.epochs().
  for (int s = 1; s < kPairEpochStatuses; ++s) skipped[kStatusNames[s]] = p.counts()[s];
  // PairStatistics::add feeds the four components together, so the radial one's count and its
  // first and last epochs hold for them all.
  const ComponentStatistics& any = p.whole()[kRadial];
  const bool compared = any.count() > 0.0;
  Json days = Json::array();
  for (const auto& [date, set] : p.days()) days.push_back({{"date", date}, {"difference_mm", components_json(set)}});
  // The satellite match has three outcomes: null when unknown, true when the same, false
  // otherwise.
  return {{"reference", pair.reference + 1},
          {"other", pair.other + 1},
          {"satellites_matched", pair.satellites == SatelliteMatch::kUnknown
                                     ? Json(nullptr)
                                     : Json(pair.satellites == SatelliteMatch::kSame)},
          {"epochs",
           {{"reference", p.epochs()},
            {"compared", p.counts()[static_cast<int>(PairEpochStatus::kCompared)]},
            {"skipped", skipped}}},
          {"compared_ttai",
           {{"first", figure(compared, any.running().first_ttai())},
            {"last", figure(compared, any.running().last_ttai())}}},
          {"difference_mm", components_json(p.whole())},
          {"days", days},
          {"signatures", pair.signatures ? signatures_json(pair.signatures->result()) : Json(nullptr)}};
}

}  // namespace

std::string comparison_summary_json(const std::vector<PositionSource>& sources, const std::vector<ComparedPair>& pairs,
                                    const ComparisonDescription& description) {
  Json json;
  json["quelmar_version"] = kQuelmarVersion;
  json["mode"] = "compare";
  json["frame"] = description.frame;
  json["epochs"] = description.step_s > 0.0 ? "grid" : "reference";
  json["step_s"] = description.step_s > 0.0 ? Json(description.step_s) : Json(nullptr);
  json["helmert_parameters"] = description.helmert_parameters;
  Json list = Json::array();
  for (std::size_t i = 0; i < sources.size(); ++i) list.push_back(source_json(i, sources[i]));
  json["sources"] = list;
  Json pair_list = Json::array();
  for (const ComparedPair& pair : pairs) pair_list.push_back(pair_json(pair));
  json["pairs"] = pair_list;
  // The replace handler matters because the default one throws on invalid UTF-8, and a single odd
  // byte in a path would then cost the whole summary.
  return json.dump(kIndent, ' ', false, Json::error_handler_t::replace) + "\n";
}
