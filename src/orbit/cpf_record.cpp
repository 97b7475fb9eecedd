#include "orbit/cpf_record.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The most digits of an integer field: 18 keep every value below 2^63.
constexpr std::size_t kMaxIntegerDigits = 18;
// The most digits of the whole seconds of a second of day (86400 has 5).
constexpr std::size_t kMaxSecondDigits = 6;

// Whether `text` is one or more decimal digits, at most `most` of them.
bool digits_only(std::string_view text, std::size_t most) {
  if (text.empty() || text.size() > most) return false;
  for (char c : text) {
    if (!is_digit(c)) return false;
  }
  return true;
}

}  // namespace

bool parse_cpf_integer(std::string_view field, std::int64_t* value) {
  const bool negative = field.starts_with('-');
  const std::string_view digits = negative ? field.substr(1) : field;
  if (!digits_only(digits, kMaxIntegerDigits)) return false;
  std::int64_t v = 0;
  for (char c : digits) v = v * 10 + (c - '0');
  *value = negative ? -v : v;
  return true;
}

bool parse_cpf_decimal(std::string_view field, double* value) {
  if (field.empty()) return false;
  double v;
  const char* const end = field.data() + field.size();
  const std::from_chars_result r = std::from_chars(field.data(), end, v);
  if (r.ec != std::errc{} || r.ptr != end || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

bool parse_cpf_second_of_day(std::string_view field, std::int32_t* whole, double* fraction) {
  const std::size_t point = field.find('.');
  const std::string_view seconds = field.substr(0, point);
  if (!digits_only(seconds, kMaxSecondDigits)) return false;
  double f = 0.0;
  if (point != std::string_view::npos) {
    const std::string_view decimals = field.substr(point + 1);
    bool zero = true;
    for (char c : decimals) {
      if (!is_digit(c)) return false;
      zero = zero && c == '0';
    }
    // ".000000", as every record of a regular table has it, is 0 without a
    // conversion; ".xxx" is read as a number of its own.
    if (!zero && !parse_cpf_decimal(field.substr(point), &f)) return false;
  }
  std::int32_t w = 0;
  for (char c : seconds) w = w * 10 + (c - '0');
  *whole = w;
  *fraction = f;
  return true;
}
