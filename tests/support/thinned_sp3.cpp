#include "thinned_sp3.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "calendar_seconds.hpp"
#include "io/archive_line_reader.hpp"
#include "numerics/xyz2gd.hpp"

namespace quelmar_test {
namespace {

// WGS 84, the check product's ellipsoid.
constexpr Ellipsoid kWgs84{6378137.0, 1.0 / 298.257223563};  // m, dimensionless
// Metres per kilometre, the unit of SP3 positions.
constexpr double kMetresPerKm = 1000.0;
// Altitude offsets are whole kilometres.
constexpr double kOffsetStep = 1000.0;  // m

// TAI minus the time scale of an SP3 file, s; false for a scale that needs
// the leap-second table (UTC, GLO) or is unknown.
bool tai_minus(std::string_view system, double* seconds) {
  if (system == "TAI") {
    *seconds = 0.0;
  } else if (system == "GPS" || system == "GAL" || system == "QZS" || system == "IRN") {
    *seconds = 19.0;  // these scales run with GPS time, 19 s behind TAI
  } else if (system == "BDT") {
    *seconds = 33.0;  // BeiDou time began 14 s behind GPS time
  } else {
    return false;
  }
  return true;
}

// The satellite identifier with a blank system letter read as G.
std::string normalised(std::string_view id) {
  std::string s(id);
  if (!s.empty() && s[0] == ' ') s[0] = 'G';
  return s;
}

// A coordinate field of a P record: columns [begin, begin + 14), km.
bool coordinate(std::string_view line, std::size_t begin, double* km) {
  if (line.size() < begin + 14) return false;
  const std::string field(line.substr(begin, 14));
  char* end = nullptr;
  *km = std::strtod(field.c_str(), &end);
  while (*end == ' ') ++end;
  return end != field.c_str() && *end == '\0' && std::isfinite(*km);
}

// The epoch line "*  YYYY MM DD hh mm ss.ssssssss" as seconds since
// 2000-01-01 00:00:00 of the file's own scale, by the C library's calendar.
bool epoch_seconds(std::string_view line, double* seconds) {
  const std::string text(line.substr(1));
  int year, month, day, hour, minute;
  double second;
  if (std::sscanf(text.c_str(), "%d %d %d %d %d %lf", &year, &month, &day, &hour, &minute, &second) != 6) return false;
  if (!(second >= 0.0 && second < 61.0)) return false;
  return seconds_since_2000(year, month, day, hour, minute, second, seconds);
}

}  // namespace

std::optional<ThinnedSp3> thin_sp3(const std::string& path, const std::string& satellite, std::string* error) {
  ArchiveLineReader reader;
  if (!reader.open(path.c_str())) {
    *error = "Could not open file " + path;
    return std::nullopt;
  }
  auto fail = [&](std::int64_t line_number, const std::string& what) {
    *error = what + " at line " + std::to_string(line_number) + " of file " + path;
    return std::nullopt;
  };
  ThinnedSp3 thinned;
  std::vector<std::string> header;
  std::string body;         // the kept epochs' lines
  std::string chosen = normalised(satellite);
  double tai_offset = 0.0;  // TAI minus the file's scale, s
  bool have_system = false;
  double epoch = 0.0;       // the current epoch in the file's scale
  bool keep = false;        // the current epoch is kept
  bool ended = false;
  std::int64_t number = 0;
  std::string_view raw;
  ArchiveLineReader::Status status;
  while ((status = reader.next(&raw)) == ArchiveLineReader::Status::kLine) {
    ++number;
    std::string_view line = raw;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with("EOF")) {
      ended = true;
      break;
    }
    if (line.starts_with("*")) {
      if (!have_system) return fail(number, "Epoch before the time system (%c line)");
      if (!epoch_seconds(line, &epoch)) return fail(number, "Invalid epoch line");
      keep = thinned.epochs % 2 == 0;
      thinned.kept_epochs += keep ? 1 : 0;
      ++thinned.epochs;
    } else if (thinned.epochs == 0) {
      if (line.starts_with("%c") && !have_system) {
        if (line.size() < 12 || !tai_minus(line.substr(9, 3), &tai_offset))
          return fail(number, "Time system not TAI, GPS, GAL, QZS, IRN or BDT");
        have_system = true;
      }
      header.emplace_back(line);
      continue;
    } else if (line.starts_with("P")) {
      if (line.size() < 4) return fail(number, "Invalid position record");
      const std::string id = normalised(line.substr(1, 3));
      if (chosen.empty()) chosen = id;
      if (id != chosen && satellite.empty()) return fail(number, "The file holds several satellites: choose one (-sat)");
      if (id == chosen && !keep) {
        double km[3];
        for (std::size_t k = 0; k < 3; ++k)
          if (!coordinate(line, 4 + 14 * k, &km[k])) return fail(number, "Invalid position record");
        if (km[0] != 0.0 || km[1] != 0.0 || km[2] != 0.0) {  // 0 0 0 marks a missing position
          thinned.left_out_tai.push_back(epoch + tai_offset);
          thinned.left_out_position.push_back({km[0] * kMetresPerKm, km[1] * kMetresPerKm, km[2] * kMetresPerKm});
        }
      }
    }
    if (keep) {
      body.append(line);
      body += '\n';
    }
  }
  if (status == ArchiveLineReader::Status::kError) {
    *error = "Read error in file " + path + ": " + reader.error();
    return std::nullopt;
  }
  if (!ended) return fail(number, "No EOF line");
  if (thinned.left_out_tai.empty()) {
    *error = "No position of satellite " + (chosen.empty() ? std::string("(none in the file)") : chosen) +
             " at the left-out epochs of file " + path;
    return std::nullopt;
  }
  if (header.empty() || header[0].size() < 39) return fail(1, "Invalid first header line");
  char count[8];
  std::snprintf(count, sizeof count, "%7lld", static_cast<long long>(thinned.kept_epochs));
  header[0].replace(32, 7, count);
  for (const std::string& line : header) thinned.text += line + '\n';
  thinned.text += body;
  thinned.text += "EOF\n";
  return thinned;
}

std::optional<samplegen::PackedProduct> left_out_product(const ThinnedSp3& thinned, std::string* error) {
  const std::size_t n = thinned.left_out_tai.size();
  if (n == 0) {
    *error = "No left-out record of the satellite";
    return std::nullopt;
  }
  samplegen::PackedProduct p;
  p.title = "Left-out records of an SP3 file, WGS 84 geodetic positions";
  p.semi_major_axis = kWgs84.semi_major_axis;
  p.flattening = kWgs84.flattening;
  p.latitude_scale = kCheckLatitudeScale;
  p.longitude_scale = kCheckLongitudeScale;
  p.altitude_scale = kCheckAltitudeScale;
  std::vector<double> lat(n), lon(n), h(n);
  double sum_h = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::array<double, 3>& r = thinned.left_out_position[i];
    if (xyz2gd(&lat[i], &lon[i], &h[i], r[0], r[1], r[2], kWgs84) != 0) {
      *error = "Geodetic conversion failed at ttai = " + std::to_string(thinned.left_out_tai[i]);
      return std::nullopt;
    }
    sum_h += h[i];
  }
  p.altitude_offset = std::round(sum_h / static_cast<double>(n) / kOffsetStep) * kOffsetStep;
  // The packed longitude of +180 deg, stored as -180 to keep [-180, 180).
  const long half_turn = std::lround(180.0 / kCheckLongitudeScale);
  const double lowest = std::numeric_limits<std::int32_t>::min();
  const double highest = samplegen::kPackedFill - 1;
  for (std::size_t i = 0; i < n; ++i) {
    const double altitude = std::round((h[i] - p.altitude_offset) / kCheckAltitudeScale);
    if (!(altitude >= lowest && altitude <= highest)) {
      *error = "Height " + std::to_string(h[i]) + " m cannot be packed about " + std::to_string(p.altitude_offset) + " m";
      return std::nullopt;
    }
    const long packed_lon = std::lround(lon[i] / kCheckLongitudeScale);
    p.latitude.push_back(static_cast<std::int32_t>(std::lround(lat[i] / kCheckLatitudeScale)));
    p.longitude.push_back(static_cast<std::int32_t>(packed_lon == half_turn ? -half_turn : packed_lon));
    p.altitude.push_back(static_cast<std::int32_t>(altitude));
    p.ssha.push_back(samplegen::kPackedFill);
  }
  p.time_tai = thinned.left_out_tai;
  return p;
}

}  // namespace quelmar_test
