#include "orbit/sp3_record.hpp"

#include <charconv>
#include <cmath>

#include "orbit/blank_fields.hpp"
#include "time/civil_date.hpp"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Columns `first`..`last` (from 1) of `line`, clipped to its length.
std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
  if (line.size() < first) return {};
  return line.substr(first - 1, last - first + 1);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// The whole of `text` as a number (std::from_chars syntax: no '+', no
// leading blanks); a double must be finite.
template <typename T>
bool whole_number(std::string_view text, T* out) {
  if (text.empty()) return false;
  const char* const end = text.data() + text.size();
  const std::from_chars_result r = std::from_chars(text.data(), end, *out);
  if (r.ec != std::errc{} || r.ptr != end) return false;
  if constexpr (std::is_floating_point_v<T>) return std::isfinite(*out);
  return true;
}

// The most digits of a coordinate plain_decimal reads: their integer is below
// 10^15 < 2^53, an exact double.
constexpr std::int32_t kMaxPlainDigits = 15;

// Powers of ten that are exact doubles.
constexpr double kExactPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A coordinate "[-]digits[.digits]" of at most 15 digits, the form SP3
// writes (F14.6), as the correctly rounded double, without std::from_chars:
// the digits as an integer n < 10^15 < 2^53 and 10^k are both exact doubles,
// and IEEE division rounds n / 10^k correctly, so the result is the very
// value std::from_chars gives (Clinger's fast path). Returns false for any
// other form, which the caller then gives to std::from_chars.
bool plain_decimal(std::string_view text, double* out) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  std::int64_t n = 0;
  std::int32_t digits = 0, decimals = 0;
  bool point = false;
  for (char c : text) {
    if (is_digit(c)) {
      // Beyond 15 digits n would pass 10^15 (and, in a word of a wide
      // record, which may be of any length, overflow): not this form.
      if (++digits > kMaxPlainDigits) return false;
      n = n * 10 + (c - '0');
      decimals += point;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  const double value = static_cast<double>(n) / kExactPowersOfTen[decimals];
  *out = negative ? -value : value;
  return true;
}

// Field width, point column and decimals of the format's coordinates (F14.6).
constexpr std::size_t kCoordinateWidth = 14;
constexpr std::size_t kCoordinatePoint = 7;  // from 0
constexpr double kMicroUnitsPerUnit = 1e6;

// A coordinate field in the format's own layout, F14.6: blanks, an optional
// '-', digits, the point at its column and six digits, read at their fixed
// places. The digits make the same integer n < 10^13 that plain_decimal
// forms, divided by the same 10^6: the same double. Returns false for any
// other layout, which plain_decimal and std::from_chars then read.
bool f14_6(std::string_view field, double* out) {
  if (field.size() != kCoordinateWidth || field[kCoordinatePoint] != '.') return false;
  std::size_t i = 0;
  while (i < kCoordinatePoint && field[i] == ' ') ++i;
  const bool negative = i < kCoordinatePoint && field[i] == '-';
  i += negative;
  std::int64_t n = 0;
  for (; i < kCoordinateWidth; ++i) {
    if (i == kCoordinatePoint) continue;
    if (!is_digit(field[i])) return false;
    n = n * 10 + (field[i] - '0');
  }
  const double value = static_cast<double>(n) / kMicroUnitsPerUnit;
  *out = negative ? -value : value;
  return true;
}

// A coordinate field: blanks around a finite number.
bool coordinate(std::string_view field, double* out) {
  if (f14_6(field, out)) return true;
  field = trim(field);
  return plain_decimal(field, out) || whole_number(field, out);
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// `text`, one to nine decimal digits and nothing else, as a number. Read by
// hand: epoch lines come once per epoch, and std::from_chars costs more than
// the rest of the line.
bool small_unsigned(std::string_view text, std::int32_t* out) {
  if (text.empty() || text.size() > 9) return false;
  std::int32_t value = 0;
  for (char c : text) {
    if (!is_digit(c)) return false;
    value = value * 10 + (c - '0');
  }
  *out = value;
  return true;
}

// A number right-aligned in `width` columns of `line` from `first`: blanks,
// then one or more digits. False for anything else.
bool right_aligned(std::string_view line, std::size_t first, std::size_t width, std::int32_t* out) {
  std::size_t i = first;
  const std::size_t end = first + width;
  while (i < end && line[i] == ' ') ++i;
  if (i == end) return false;
  std::int32_t value = 0;
  for (; i < end; ++i) {
    if (!is_digit(line[i])) return false;
    value = value * 10 + (line[i] - '0');
  }
  *out = value;
  return true;
}

// The date and time of an epoch line written in the format's columns,
// "*  YYYY MM DD hh mm ss.ssssssss", read at their fixed places, and the
// seconds field without its leading blanks: the common case, found without
// scanning for blanks. False for any other layout, which the caller then
// splits at blanks.
bool standard_epoch_columns(std::string_view line, CalendarEpoch* e, std::string_view* seconds) {
  constexpr std::size_t kLength = 31;
  if (line.size() < kLength || line[1] != ' ' || line[2] != ' ' || line[7] != ' ' || line[10] != ' ' ||
      line[13] != ' ' || line[16] != ' ' || line[19] != ' ')
    return false;
  for (std::size_t i = kLength; i < line.size(); ++i) {
    if (!is_blank(line[i])) return false;
  }
  if (!right_aligned(line, 3, 4, &e->year) || !right_aligned(line, 8, 2, &e->month) ||
      !right_aligned(line, 11, 2, &e->day) || !right_aligned(line, 14, 2, &e->hour) ||
      !right_aligned(line, 17, 2, &e->minute))
    return false;
  std::size_t i = 20;
  while (i < kLength && line[i] == ' ') ++i;
  if (i == kLength) return false;
  *seconds = line.substr(i, kLength - i);
  return true;
}


// The texts of the first line that tell who made the orbit.
constexpr Sp3HeaderText kFirstLineTexts[] = {
    {"data_used", 41, 45},
    {"coordinate_system", 47, 51},
    {"orbit_type", 53, 55},
    {"agency", 57, 60},
};

// Whether a position record's X, Y and Z end at the last columns of the
// format's fields (18, 32 and 46): a digit there, and after X's and Y's a
// character that does not continue a number (a blank, or the sign of the
// next field when a number fills its field). Then the record is in those
// columns, whatever its decimals; a record of wider fields ends its numbers
// elsewhere (F15.7: X's end at column 19).
constexpr std::size_t kXEnd = 18, kYEnd = 32, kZEnd = 46;  // columns, from 1
bool ends_number(std::string_view line, std::size_t column) {
  return is_digit(line[column - 1]) && !is_digit(line[column]) && line[column] != '.';
}
bool in_format_columns(std::string_view line) {
  return line.size() >= kZEnd && ends_number(line, kXEnd) && ends_number(line, kYEnd) && is_digit(line[kZEnd - 1]);
}

}  // namespace

std::span<const Sp3HeaderText> sp3_first_line_texts() { return kFirstLineTexts; }

std::string_view sp3_header_text(std::string_view first_line, const Sp3HeaderText& text) {
  return trim(columns(first_line, text.first, text.last));
}

namespace {

// The filler's letters: writers fill what they leave of a comment line with them.
constexpr std::string_view kFillerLetters = "Cc";

// Whether `word` (no blanks) is filler: letters of kFillerLetters alone.
bool is_filler_word(std::string_view word) { return word.find_first_not_of(kFillerLetters) == std::string_view::npos; }

}  // namespace

std::string_view sp3_comment_text(std::string_view line) {
  std::string_view text = trim(line.substr(std::min<std::size_t>(2, line.size())));
  for (;;) {  // the filler words at the start
    const std::size_t end = std::min(text.find_first_of(" \t"), text.size());
    if (end == 0 || !is_filler_word(text.substr(0, end))) break;
    text = trim(text.substr(end));
  }
  for (;;) {  // and at the end
    const std::size_t blank = text.find_last_of(" \t");
    const std::size_t start = blank == std::string_view::npos ? 0 : blank + 1;
    if (start == text.size() || !is_filler_word(text.substr(start))) break;
    text = trim(text.substr(0, start));
  }
  return text;
}

bool parse_sp3_satellite_id(std::string_view field, Sp3SatelliteId* id) {
  if (field.size() != 3) return false;
  Sp3SatelliteId s{{field[0] == ' ' ? 'G' : field[0], field[1] == ' ' ? '0' : field[1], field[2]}};
  if (s.letters[0] < 'A' || s.letters[0] > 'Z' || !is_digit(s.letters[1]) || !is_digit(s.letters[2])) return false;
  // "  0" and "G00" alike: no satellite has the number 0.
  if (s.letters[1] == '0' && s.letters[2] == '0') return false;
  *id = s;
  return true;
}

Sp3FirstLineFault parse_sp3_first_line(std::string_view line, Sp3FirstLine* first) {
  if (line.size() < 3 || line[0] != '#' || line[1] < 'a' || line[1] > 'z' || (line[2] != 'P' && line[2] != 'V'))
    return Sp3FirstLineFault::kNotSp3;
  const std::string_view count = trim(columns(line, 33, 39));
  std::int64_t epochs;
  if (!all_digits(count) || !whole_number(count, &epochs)) return Sp3FirstLineFault::kEpochCount;
  *first = {line[1], epochs};
  return Sp3FirstLineFault::kNone;
}

bool parse_sp3_satellite_count(std::string_view line, std::int32_t* count) {
  const std::string_view field = trim(columns(line, 4, 6));
  return all_digits(field) && whole_number(field, count);
}

std::string_view sp3_satellite_slot(std::string_view line, std::int32_t k) {
  const std::size_t first = 10 + 3 * static_cast<std::size_t>(k);
  return columns(line, first, first + 2);
}

std::string_view sp3_time_system_field(std::string_view line) { return columns(line, 10, 12); }

std::string_view sp3_orbit_type_field(std::string_view first_line) { return columns(first_line, 53, 55); }

bool parse_sp3_epoch_line(std::string_view line, CalendarEpoch* epoch) {
  if (line.empty() || line[0] != '*') return false;
  CalendarEpoch e{};
  std::string_view seconds;
  if (!standard_epoch_columns(line, &e, &seconds)) {
    constexpr std::int32_t kFields = 6;
    std::string_view w[kFields];
    if (split_blank_fields(line.substr(1), w, kFields) != kFields) return false;
    if (!small_unsigned(w[0], &e.year) || !small_unsigned(w[1], &e.month) || !small_unsigned(w[2], &e.day) ||
        !small_unsigned(w[3], &e.hour) || !small_unsigned(w[4], &e.minute))
      return false;
    seconds = w[5];
  }
  if (e.year < 1 || e.year > 9999 || e.month < 1 || e.month > 12 || e.day < 1 ||
      e.day > days_in_month(e.year, e.month) || e.hour > 23 || e.minute > 59)
    return false;
  // Seconds: whole part, then the fraction as ".ssssssss" on its own, so that
  // the epoch is whole + fraction, as a pos_vek epoch is.
  const std::size_t point = seconds.find('.');
  const std::string_view whole = seconds.substr(0, point);
  if (whole.size() > 2 || !small_unsigned(whole, &e.second) || e.second > 60) return false;
  e.fraction = 0.0;
  if (point != std::string_view::npos) {
    const std::string_view digits = seconds.substr(point + 1);
    bool zero = true;
    for (char c : digits) {
      if (!is_digit(c)) return false;
      zero = zero && c == '0';
    }
    // The usual ".00000000" is 0 without a conversion.
    if (!zero && !whole_number(seconds.substr(point), &e.fraction)) return false;
  }
  *epoch = e;
  return true;
}

bool parse_sp3_position_line(std::string_view line, Sp3SatelliteId* id, double* x_km, double* y_km, double* z_km) {
  if (line.size() < 4 || line[0] != 'P' || !parse_sp3_satellite_id(line.substr(1, 3), id)) return false;
  const auto in_columns = [&] {
    return line.size() >= kZEnd && coordinate(line.substr(4, 14), x_km) && coordinate(line.substr(18, 14), y_km) &&
           coordinate(line.substr(32, 14), z_km);
  };
  if (in_format_columns(line)) return in_columns();
  // Wider fields: X, Y, Z and at least the start of the clock, which every
  // record has, so that a record cut short within Z is not read as a
  // shorter number.
  constexpr std::int32_t kWords = 4;
  std::string_view w[kWords];
  if (split_blank_fields(line.substr(4), w, kWords) >= kWords && coordinate(w[0], x_km) && coordinate(w[1], y_km) &&
      coordinate(w[2], z_km))
    return true;
  // Numbers that fill the format's fields, with no blank between them.
  return in_columns();
}
