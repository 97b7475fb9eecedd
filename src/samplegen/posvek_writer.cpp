#include "posvek_writer.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "gps_time.hpp"

namespace samplegen {
namespace {

// Metres per kilometre.
constexpr double kMetresPerKm = 1000.0;

// Opens `path` for writing; null after a message naming it.
std::FILE* create(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    std::fprintf(stderr, "quelmar-samplegen: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
  }
  return file;
}

// Closes `file`, written to `path`; false after a message naming it when a
// write failed.
bool close(std::FILE* file, const std::string& path) {
  const bool failed = std::ferror(file) != 0;
  if (std::fclose(file) != 0 || failed) {
    std::fprintf(stderr, "quelmar-samplegen: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool write_posvek(const std::string& path, const OrbitTable& orbit) {
  std::FILE* file = create(path);
  if (file == nullptr) return false;
  for (std::int32_t i = 0; i < orbit.size(); ++i) {
    const double whole = std::floor(orbit.t[i]);
    const double fraction = orbit.t[i] - whole;  // exact
    // The calendar text's ".000000" carries the fraction to the microsecond.
    std::string calendar = gps_calendar_text(static_cast<std::int32_t>(whole));
    char micro[16];
    std::snprintf(micro, sizeof micro, "%.6f", fraction);
    if (micro[0] == '0') calendar.replace(calendar.size() - 7, 7, micro + 1);  // "1.000000" keeps ".000000"
    std::fprintf(file, "%s %.0f %.9f %.9f %.9f %.9f\n", calendar.c_str(), whole, fraction, orbit.x[i] / kMetresPerKm,
                 orbit.y[i] / kMetresPerKm, orbit.z[i] / kMetresPerKm);
  }
  return close(file, path);
}

bool write_posvek(const std::string& path, std::span<const std::int32_t> gps_seconds,
                  std::span<const Position> positions) {
  std::FILE* file = create(path);
  if (file == nullptr) return false;
  for (std::size_t i = 0; i < gps_seconds.size(); ++i) {
    std::fprintf(file, "%s %d %.6f %.9f %.9f %.9f\n", gps_calendar_text(gps_seconds[i]).c_str(), gps_seconds[i], 0.0,
                 positions[i][0] / kMetresPerKm, positions[i][1] / kMetresPerKm, positions[i][2] / kMetresPerKm);
  }
  return close(file, path);
}

}  // namespace samplegen
