#include "quelmar/file_description.hpp"

#include <cmath>
#include <cstdio>

#include "report/summary_json.hpp"

namespace {

// A TAI figure: "%.6f", as the report prints epochs; null when there is none.
std::string tai_figure(bool defined, double seconds) {
  if (!defined || !std::isfinite(seconds)) return "null";
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", seconds);
  return text;
}

// `text` as a JSON string; null when it is null.
std::string text_or_null(const char* text) { return text == nullptr ? "null" : json_string(text); }

}  // namespace

std::string description_line(const FileDescription& d) {
  std::string line = "{\"path\":" + json_string(d.path);
  switch (d.kind) {
    case FileDescription::Kind::kError:
      line += ",\"kind\":\"error\",\"error\":" + json_string(d.error);
      return line + "}\n";
    case FileDescription::Kind::kProduct: {
      line += ",\"kind\":\"product\",\"layout\":" + json_string(d.layout) + ",\"rates\":[";
      for (std::size_t i = 0; i < d.rates.size(); ++i) {
        if (i != 0) line += ',';
        line += std::to_string(d.rates[i]);
      }
      line += "],\"rate\":" + std::to_string(d.rate);
      line += ",\"mission\":" + (d.mission.empty() ? std::string("null") : json_string(d.mission));
      line += ",\"satellite\":" + text_or_null(d.satellite);
      line += ",\"ellipsoid_source\":" + (d.ellipsoid_source == nullptr ? std::string("null")
                                                                        : json_string(d.ellipsoid_source));
      line += ",\"epochs\":" + std::to_string(d.count);
      break;
    }
    case FileDescription::Kind::kOrbit: {
      line += ",\"kind\":\"orbit\",\"format\":" + json_string(d.format) + ",\"satellites\":[";
      for (std::size_t i = 0; i < d.satellites.size(); ++i) {
        if (i != 0) line += ',';
        line += json_string(d.satellites[i]);
      }
      line += "],\"satellite_names\":[";
      for (std::size_t i = 0; i < d.satellite_names.size(); ++i) {
        if (i != 0) line += ',';
        line += text_or_null(d.satellite_names[i]);
      }
      line += "],\"orbit_class\":" + json_string(d.orbit_class) + ",\"provenance\":{";
      bool first = true;
      for (const auto& [key, value] : provenance_by_key(d.provenance)) {
        if (!first) line += ',';
        first = false;
        line += json_string(key) + ":" + json_string(value);
      }
      line += "}";
      line += ",\"records\":" + std::to_string(d.count);
      break;
    }
    case FileDescription::Kind::kEop:
      line += ",\"kind\":\"eop\",\"format\":" + json_string(d.format) + ",\"values\":" + std::to_string(d.count);
      break;
  }
  line += ",\"first_tai\":" + tai_figure(d.count > 0, d.first_tai);
  line += ",\"last_tai\":" + tai_figure(d.count > 0, d.last_tai);
  return line + "}\n";
}
