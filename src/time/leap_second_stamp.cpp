#include "time/leap_second_stamp.hpp"

#include <cstddef>

#include "time/civil_date.hpp"
#include "time/time_constants.hpp"

namespace {

// The separators written between a leap second's date and time.
constexpr std::string_view kDateTimeSeparators = " T_";
// Blanks that may pad the text.
constexpr std::string_view kBlanks = " \t";

// Reads `width` decimal digits of `text` from `*at` into `value`, moving `*at` past them.
bool digits(std::string_view text, std::size_t* at, std::size_t width, int* value) {
  if (text.size() < *at + width) return false;
  int v = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const char c = text[*at + i];
    if (c < '0' || c > '9') return false;
    v = (v * 10) + (c - '0');
  }
  *value = v;
  *at += width;
  return true;
}

// Whether `text` at `*at` holds the character `c`, moving `*at` past it.
bool literal(std::string_view text, std::size_t* at, char c) {
  if (*at >= text.size() || text[*at] != c) return false;
  ++*at;
  return true;
}

}  // namespace

LeapSecondStamp read_leap_second_stamp(std::string_view text, std::int64_t* midnight_ntp) {
  const std::size_t end = text.find_last_not_of(kBlanks);
  if (end == std::string_view::npos) return LeapSecondStamp::kNone;
  text = text.substr(0, end + 1);

  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::size_t at = 0;
  if (!digits(text, &at, 4, &year) || !literal(text, &at, '-') || !digits(text, &at, 2, &month) ||
      !literal(text, &at, '-') || !digits(text, &at, 2, &day) || at >= text.size() ||
      kDateTimeSeparators.find(text[at]) == std::string_view::npos) {
    return LeapSecondStamp::kInvalid;
  }
  ++at;
  if (!digits(text, &at, 2, &hour) || !literal(text, &at, ':') || !digits(text, &at, 2, &minute) ||
      !literal(text, &at, ':') || !digits(text, &at, 2, &second)) {
    return LeapSecondStamp::kInvalid;
  }
  // A fraction, which must be of zeros: a leap second is a whole second.
  if (literal(text, &at, '.')) {
    if (at == text.size()) return LeapSecondStamp::kInvalid;
    for (; at < text.size(); ++at) {
      if (text[at] != '0') return LeapSecondStamp::kInvalid;
    }
  }
  if (at != text.size()) return LeapSecondStamp::kInvalid;

  const bool midnight = hour == 0 && minute == 0 && second == 0;
  if (year == 0 && month == 0 && day == 0) return midnight ? LeapSecondStamp::kNone : LeapSecondStamp::kInvalid;
  if (month < 1 || month > 12 || day < 1 || day > 31) return LeapSecondStamp::kInvalid;
  const std::int64_t start_of_day = (days_from_civil(year, month, day) * kSecondsPerDay) + kNtpAt1970;
  if (hour == 23 && minute == 59 && (second == 59 || second == 60)) {
    *midnight_ntp = start_of_day + kSecondsPerDay;
    return LeapSecondStamp::kLeap;
  }
  if (midnight) {
    *midnight_ntp = start_of_day;
    return LeapSecondStamp::kLeap;
  }
  return LeapSecondStamp::kInvalid;
}
