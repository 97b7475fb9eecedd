#include "orbit/posvek_record.hpp"

#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// pos_vek positions are in kilometres; the orbit table holds metres.
constexpr double kMetresPerKilometre = 1000.0;

// Number of fields a record must have; further fields are ignored.
constexpr int kFieldCount = 7;

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// A field as a NUL-terminated copy, so that strtol/strtod stop at its end
// and a NUL byte inside the field is seen as a character that is left over.
bool parse_int32(std::string_view word, std::int32_t* out) {
  const std::string text(word);
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || end != text.c_str() + text.size() || errno == ERANGE) return false;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    return false;
  *out = static_cast<std::int32_t>(value);
  return true;
}

bool parse_finite(std::string_view word, double* out) {
  const std::string text(word);
  char* end = nullptr;
  // An underflow (ERANGE with a tiny result) is accepted; an overflow gives
  // HUGE_VAL, which the finiteness test rejects together with inf and nan.
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || end != text.c_str() + text.size() || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

}  // namespace

PosvekLine parse_posvek_line(std::string_view line, PosvekRecord* record) {
  std::string_view fields[kFieldCount];
  int found = 0;
  std::size_t i = 0;
  while (found < kFieldCount) {
    while (i < line.size() && is_space(line[i])) ++i;
    if (i == line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && !is_space(line[i])) ++i;
    fields[found++] = line.substr(start, i - start);
  }
  if (found == 0) return PosvekLine::kBlank;
  if (found < kFieldCount) return PosvekLine::kInvalid;

  std::int32_t seconds;
  double fraction, x_km, y_km, z_km;
  if (!parse_int32(fields[2], &seconds) || !parse_finite(fields[3], &fraction) ||
      !parse_finite(fields[4], &x_km) || !parse_finite(fields[5], &y_km) || !parse_finite(fields[6], &z_km))
    return PosvekLine::kInvalid;

  const PosvekRecord r{static_cast<double>(seconds) + fraction, x_km * kMetresPerKilometre,
                       y_km * kMetresPerKilometre, z_km * kMetresPerKilometre};
  // A kilometre value near the largest double has no finite metre value.
  if (!std::isfinite(r.t) || !std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z))
    return PosvekLine::kInvalid;
  *record = r;
  return PosvekLine::kRecord;
}
