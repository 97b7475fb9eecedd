#include "report/orbit_signatures_json.hpp"

namespace {

Json harmonic_json(const RadialHarmonic& h) {
  return {{"amplitude_mm", value_and_error(h.amplitude_mm)}, {"phase_deg", value_and_error(h.phase_deg)}};
}

// The fit's members after those of `json`.
Json fit_json(const RadialFit& fit, Json json = Json::object()) {
  json["epochs"] = fit.epochs;
  json["bias_mm"] = value_and_error(fit.bias_mm);
  json["once_per_revolution"] = harmonic_json(fit.once);
  json["twice_per_revolution"] = harmonic_json(fit.twice);
  json["time_offset_us"] = value_and_error(fit.time_offset_us);
  return json;
}

Json axes_json(const Estimate (&e)[3]) {
  return {{"x", value_and_error(e[0])}, {"y", value_and_error(e[1])}, {"z", value_and_error(e[2])}};
}

}  // namespace

Json signatures_json(const OrbitSignatures& s) {
  Json json;
  json["frame"] = s.settings.frame == SignatureFrame::kInertial ? "inertial" : "earth_fixed";
  json["radial_fit"] = fit_json(s.radial);
  Json days = Json::array();
  for (const DayRadialFit& d : s.days) days.push_back(fit_json(d.fit, Json{{"day", d.day}}));
  json["radial_fit_by_day"] = std::move(days);
  const HelmertFit& h = s.helmert;
  const bool seven = h.parameters == 7;
  json["helmert"] = {{"parameters", h.parameters},
                     {"epochs", h.epochs},
                     {"translation_mm", axes_json(h.translation_mm)},
                     {"scale_ppb", seven ? value_and_error(h.scale_ppb) : Json(nullptr)},
                     {"rotation_mas", seven ? axes_json(h.rotation_mas) : Json(nullptr)}};
  return json;
}
