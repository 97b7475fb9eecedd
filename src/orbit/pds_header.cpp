/*
 * Splits header lines into key, value and unit without copying text, and converts integer values
 * separately. parse_pds_line checks the key up to the first '=', then takes the quoted or the
 * unquoted path. The resulting views last only as long as the line's own characters, and a caller
 * passes a value on to parse_pds_integer when it expects a number.
 */
#include "orbit/pds_header.hpp"

#include <algorithm>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_key_char(char c) { return (c >= 'A' && c <= 'Z') || is_digit(c) || c == '_'; }

// Most digits an integer value may have after its leading zeros: 18 stay below 2^63.
constexpr std::size_t kMaxIntegerDigits = 18;

}  // namespace

PdsLine parse_pds_line(std::string_view line, PdsField* field) {
  if (line.find_first_not_of(' ') == std::string_view::npos) return PdsLine::kSpacer;
  const std::size_t equals = line.find('=');
  if (equals == 0 || equals == std::string_view::npos) return PdsLine::kInvalid;
  for (std::size_t i = 0; i < equals; ++i) {
    if (!is_key_char(line[i])) return PdsLine::kInvalid;
  }
  // Filled locally, so a line refused further down leaves `*field` untouched.
  PdsField f;
  f.key = line.substr(0, equals);
  std::string_view rest = line.substr(equals + 1);
  if (rest.starts_with('"')) {
    const std::size_t close = rest.find('"', 1);
    if (close == std::string_view::npos || close + 1 != rest.size()) return PdsLine::kInvalid;
    f.value = rest.substr(1, close - 1);
    while (!f.value.empty() && f.value.back() == ' ') f.value.remove_suffix(1);
    while (!f.value.empty() && f.value.front() == ' ') f.value.remove_prefix(1);
    f.quoted = true;
  } else {
    const std::size_t open = rest.find('<');
    if (open != std::string_view::npos) {
      // The '>' must end the line and enclose at least one character: in "378<bytes>" `open` is 3
      // and the unit is the 5 characters from index 4, while "5<>" is refused.
      if (!rest.ends_with('>') || open + 2 > rest.size() - 1) return PdsLine::kInvalid;
      f.unit = rest.substr(open + 1, rest.size() - open - 2);
      rest = rest.substr(0, open);
      if (f.unit.find_first_of("<> \"") != std::string_view::npos) return PdsLine::kInvalid;
    }
    if (rest.empty() || rest.find_first_of(" \"<>") != std::string_view::npos) return PdsLine::kInvalid;
    f.value = rest;
  }
  *field = f;
  return PdsLine::kField;
}

bool parse_pds_integer(std::string_view text, std::int64_t* value) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  // The sizes are written with 20 digits, most of them leading zeros.
  const std::size_t significant = std::min(text.find_first_not_of('0'), text.size() - 1);
  // For "+00000000000000204981" 14 zeros are skipped and 6 digits count. A text of zeros alone
  // keeps its last one as a digit. The limit keeps both the accumulation and the negation below
  // from overflowing.
  if (text.size() - significant > kMaxIntegerDigits) return false;
  std::int64_t v = 0;
  for (const char c : text) {
    if (!is_digit(c)) return false;
    v = v * 10 + (c - '0');
  }
  *value = negative ? -v : v;
  return true;
}
