#include "orbit/eof_record.hpp"

#include <charconv>
#include <cmath>

#include "orbit/fixed_digits.hpp"
#include "time/civil_date.hpp"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Longest count the count attribute may spell: 18 digits stay below 2^63.
constexpr std::size_t kMaxCountDigits = 18;

}  // namespace

std::string_view trim_xml_space(std::string_view text) {
  while (!text.empty() && is_xml_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_xml_space(text.back())) text.remove_suffix(1);
  return text;
}

bool parse_eof_time(std::string_view text, std::string_view prefix, CalendarEpoch* epoch) {
  text = trim_xml_space(text);
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  // "yyyy-mm-ddThh:mm:ss": 19 characters.
  constexpr std::size_t kDateTimeChars = 19;
  if (text.size() < kDateTimeChars || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':')
    return false;
  CalendarEpoch e{};
  if (!fixed_digits(text, 0, 4, &e.year) || !fixed_digits(text, 5, 2, &e.month) ||
      !fixed_digits(text, 8, 2, &e.day) || !fixed_digits(text, 11, 2, &e.hour) ||
      !fixed_digits(text, 14, 2, &e.minute) || !fixed_digits(text, 17, 2, &e.second))
    return false;
  if (e.year < 1 || e.month < 1 || e.month > 12 || e.day < 1 || e.day > days_in_month(e.year, e.month) ||
      e.hour > 23 || e.minute > 59 || e.second > 60)
    return false;
  const std::string_view fraction = text.substr(kDateTimeChars);
  e.fraction = 0.0;
  if (!fraction.empty()) {
    if (fraction.size() < 2 || fraction[0] != '.') return false;
    bool zero = true;
    for (char c : fraction.substr(1)) {
      if (!is_digit(c)) return false;
      zero = zero && c == '0';
    }
    // ".000000" is 0 without a conversion; any other fraction is the
    // correctly rounded double of its digits, below 1.
    if (!zero) {
      const char* const end = fraction.data() + fraction.size();
      const std::from_chars_result r = std::from_chars(fraction.data(), end, e.fraction);
      if (r.ec != std::errc{} || r.ptr != end) return false;
    }
  }
  *epoch = e;
  return true;
}

bool parse_eof_number(std::string_view text, double* value) {
  text = trim_xml_space(text);
  // std::from_chars takes no '+'; a '+' before a '-' stays a fault.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return false;
  }
  if (text.empty()) return false;
  double v;
  const char* const end = text.data() + text.size();
  const std::from_chars_result r = std::from_chars(text.data(), end, v);
  if (r.ec != std::errc{} || r.ptr != end || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

bool parse_eof_count(std::string_view text, std::int64_t* count) {
  if (text.empty() || text.size() > kMaxCountDigits) return false;
  std::int64_t value = 0;
  for (char c : text) {
    if (!is_digit(c)) return false;
    value = value * 10 + (c - '0');
  }
  *count = value;
  return true;
}
