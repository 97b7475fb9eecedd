#include "posvek_writer.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "gps_time.hpp"

namespace samplegen {
namespace {

// Metres per kilometre.
constexpr double kMetresPerKm = 1000.0;

}  // namespace

bool write_posvek(const std::string& path, std::span<const std::int32_t> gps_seconds,
                  std::span<const Position> positions) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    std::fprintf(stderr, "quelmar-samplegen: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  for (std::size_t i = 0; i < gps_seconds.size(); ++i) {
    std::fprintf(file, "%s %d %.6f %.9f %.9f %.9f\n", gps_calendar_text(gps_seconds[i]).c_str(), gps_seconds[i], 0.0,
                 positions[i][0] / kMetresPerKm, positions[i][1] / kMetresPerKm, positions[i][2] / kMetresPerKm);
  }
  const bool failed = std::ferror(file) != 0;
  if (std::fclose(file) != 0 || failed) {
    std::fprintf(stderr, "quelmar-samplegen: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace samplegen
