#include "orbit/posvek_record.hpp"

#include <cerrno>
#include <charconv>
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

// isspace() of the C locale, in which the tool runs (it never sets another):
// ' ', '\t', '\n', '\v', '\f' and '\r', without a library call per character.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Numbers are read with std::from_chars when it takes the whole field: it
// accepts a subset of what strtol/strtod accept (no '+', no hexadecimal
// prefix, no leading blanks) and, for those, gives the same correctly
// rounded value, some ten times faster than strtod. Anything else, and a
// value out of range, goes to strtol/strtod, so that every field reads as
// it always has.
template <typename T>
bool from_chars_whole(std::string_view word, T* out) {
  const char* const end = word.data() + word.size();
  const std::from_chars_result r = std::from_chars(word.data(), end, *out);
  return r.ec == std::errc{} && r.ptr == end;
}

// A field as a NUL-terminated copy, so that strtol/strtod stop at its end
// and a NUL byte inside the field is seen as a character that is left over.
bool parse_int32(std::string_view word, std::int32_t* out) {
  if (from_chars_whole(word, out)) return true;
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
  double fast;
  if (from_chars_whole(word, &fast) && std::isfinite(fast)) {
    *out = fast;
    return true;
  }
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
