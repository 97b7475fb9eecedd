#include "orbit/doris_record.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "orbit/fixed_digits.hpp"
#include "time/civil_date.hpp"
#include "time/time_constants.hpp"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A decimal number with an optional sign, digits on at least one side of an
// optional point, no exponent ("-.231465", "+6923583.014", "1279.71090656"),
// finite.
bool decimal(std::string_view text, double* value) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return false;
  }
  const std::string_view unsigned_part = text.starts_with('-') ? text.substr(1) : text;
  bool digit = false;
  int points = 0;
  for (const char c : unsigned_part) {
    if (is_digit(c)) {
      digit = true;
    } else if (c == '.') {
      ++points;
    } else {
      return false;
    }
  }
  if (!digit || points > 1) return false;
  double v;
  const char* const end = text.data() + text.size();
  const std::from_chars_result r = std::from_chars(text.data(), end, v);
  if (r.ec != std::errc{} || r.ptr != end || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

// An integer with an optional sign (the orbit number, the quality flag).
bool integer(std::string_view text) {
  if (text.starts_with('+') || text.starts_with('-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (const char c : text) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// A fraction of a second as written after the point of "ss.ffffff" or
// "sssss.ffffff" (the point included): 0 for ".000000" without a
// conversion, else the correctly rounded double of its digits, below 1 (the
// EOF reader's reading).
bool second_fraction(std::string_view text, double* fraction) {
  *fraction = 0.0;
  if (text.empty()) return true;
  if (text.size() < 2 || text[0] != '.') return false;
  bool zero = true;
  for (const char c : text.substr(1)) {
    if (!is_digit(c)) return false;
    zero = zero && c == '0';
  }
  if (zero) return true;
  const char* const end = text.data() + text.size();
  const std::from_chars_result r = std::from_chars(text.data(), end, *fraction);
  return r.ec == std::errc{} && r.ptr == end;
}

// The month abbreviations of the PDS dates, in order.
constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// "DD-MON-YYYY" into the date of `e`.
bool pds_date(std::string_view text, CalendarEpoch* e) {
  if (text.size() != 11 || text[2] != '-' || text[6] != '-') return false;
  e->month = 0;
  for (std::size_t m = 0; m < kMonths.size(); ++m) {
    if (text.substr(3, 3) == kMonths[m]) e->month = static_cast<std::int32_t>(m) + 1;
  }
  return e->month != 0 && fixed_digits(text, 0, 2, &e->day) && fixed_digits(text, 7, 4, &e->year) && e->year > 0 && e->day >= 1 &&
         e->day <= days_in_month(e->year, e->month);
}

// "hh:mm:ss[.f...]" into the time of `e`.
bool pds_time(std::string_view text, CalendarEpoch* e) {
  if (text.size() < 8 || text[2] != ':' || text[5] != ':') return false;
  return fixed_digits(text, 0, 2, &e->hour) && fixed_digits(text, 3, 2, &e->minute) && fixed_digits(text, 6, 2, &e->second) &&
         e->hour <= 23 && e->minute <= 59 && e->second <= 60 && second_fraction(text.substr(8), &e->fraction);
}

// The fields of an Envisat record, in order, by name.
constexpr std::array<const char*, 11> kEnvisatFields = {
    "date", "time", "UT1 - UTC", "orbit number", "X", "Y", "Z", "VX", "VY", "VZ", "quality flag"};

// One fixed-width field of a CNES bulletin record: its name and columns
// (from 1, both included).
struct BulletinField {
  const char* name;
  std::int32_t first, last;
};
constexpr std::array<BulletinField, 8> kBulletinFields = {{
    {"day", 1, 5},
    {"second of day", 6, 17},
    {"X", 18, 30},
    {"Y", 31, 43},
    {"Z", 44, 56},
    {"VX", 57, 69},
    {"VY", 70, 82},
    {"VZ", 83, 96},
}};
static_assert(kBulletinFields.back().last == static_cast<std::int32_t>(kCnesBulletinRecordChars));

// 1950-01-01, the origin of the bulletins' day count, in days after 1970-01-01.
constexpr std::int64_t kBulletinDayOriginAfter1970 = -7305;

}  // namespace

DorisFieldFault parse_envisat_doris_record(std::string_view line, DorisRecord* record) {
  std::array<std::string_view, kEnvisatFields.size()> text{};
  std::size_t count = 0;
  std::size_t at = 0;
  for (;;) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string_view::npos) break;
    const std::size_t end = std::min(line.find(' ', at), line.size());
    if (count == text.size()) return {"end of record", line.substr(at, end - at), static_cast<std::int32_t>(count) + 1};
    text[count++] = line.substr(at, end - at);
    at = end;
  }
  auto fault = [&](std::size_t i) { return DorisFieldFault{kEnvisatFields[i], text[i], static_cast<std::int32_t>(i) + 1}; };
  DorisRecord r;
  if (!pds_date(text[0], &r.epoch)) return fault(0);
  if (!pds_time(text[1], &r.epoch)) return fault(1);
  double unused;
  if (!decimal(text[2], &unused)) return fault(2);
  if (!integer(text[3])) return fault(3);
  double* const position[3] = {&r.x, &r.y, &r.z};
  for (std::size_t i = 4; i < 7; ++i) {
    if (!decimal(text[i], position[i - 4])) return fault(i);
  }
  for (std::size_t i = 7; i < 10; ++i) {
    if (!decimal(text[i], &unused)) return fault(i);
  }
  if (!integer(text[10])) return fault(10);
  *record = r;
  return {};
}

DorisFieldFault parse_cnes_bulletin_record(std::string_view line, DorisRecord* record) {
  std::array<std::string_view, kBulletinFields.size()> text{};
  for (std::size_t i = 0; i < kBulletinFields.size(); ++i) {
    const BulletinField& f = kBulletinFields[i];
    std::string_view t = line.substr(std::min<std::size_t>(f.first - 1, line.size()), f.last - f.first + 1);
    // Right-aligned: blanks before the value, none after it.
    t.remove_prefix(std::min(t.find_first_not_of(' '), t.size()));
    text[i] = t;
  }
  auto fault = [&](std::size_t i) {
    return DorisFieldFault{kBulletinFields[i].name, text[i], kBulletinFields[i].first, kBulletinFields[i].last};
  };
  std::int64_t day = 0;
  if (text[0].empty() || text[0].size() > 5) return fault(0);
  for (const char c : text[0]) {
    if (!is_digit(c)) return fault(0);
    day = day * 10 + (c - '0');
  }
  const std::string_view second = text[1];
  const std::size_t point = second.find('.');
  const std::string_view whole = second.substr(0, point);
  std::int32_t whole_second = 0;
  DorisRecord r;
  if (whole.empty() || whole.size() > 5 || !fixed_digits(whole, 0, whole.size(), &whole_second) ||
      whole_second > kSecondsPerDay || !second_fraction(second.substr(whole.size()), &r.epoch.fraction))
    return fault(1);
  const CivilDate date = civil_from_days(day + kBulletinDayOriginAfter1970);
  r.epoch.year = static_cast<std::int32_t>(date.year);
  r.epoch.month = date.month;
  r.epoch.day = date.day;
  if (whole_second == kSecondsPerDay) {  // the leap second ending a UTC day: 23:59:60
    r.epoch.hour = 23;
    r.epoch.minute = 59;
    r.epoch.second = 60;
  } else {
    r.epoch.hour = static_cast<std::int32_t>(whole_second / kSecondsPerHour);
    r.epoch.minute = static_cast<std::int32_t>(whole_second % kSecondsPerHour / kSecondsPerMinute);
    r.epoch.second = static_cast<std::int32_t>(whole_second % kSecondsPerMinute);
  }
  double* const position[3] = {&r.x, &r.y, &r.z};
  for (std::size_t i = 2; i < 5; ++i) {
    if (!decimal(text[i], position[i - 2])) return fault(i);
  }
  double unused;
  for (std::size_t i = 5; i < 8; ++i) {
    if (!decimal(text[i], &unused)) return fault(i);
  }
  *record = r;
  return {};
}
