// A calendar date and time as seconds since 2000-01-01 00:00:00 of the same
// scale, by the C library's calendar (timegm): the test support's check of
// the readers' own calendar arithmetic, which it must not share.
#pragma once

#include <cmath>
#include <cstdint>
#include <ctime>

namespace quelmar_test {

// Seconds from 1970-01-01 00:00:00 to 2000-01-01 00:00:00 (10957 days).
inline constexpr std::int64_t kUnixTo2000 = 946684800;

// The date and time `year`-`month`-`day` `hour`:`minute`:`second` (the
// second with its fraction, 0 <= second < 61) as seconds since 2000-01-01
// 00:00:00 into `*seconds`. Returns false, `*seconds` untouched, when the C
// library cannot convert it. The whole seconds are exact in a double; the
// fraction is added last.
inline bool seconds_since_2000(int year, int month, int day, int hour, int minute, double second, double* seconds) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  const double whole = std::floor(second);
  tm.tm_sec = static_cast<int>(whole);
  const std::time_t t = timegm(&tm);
  if (t == static_cast<std::time_t>(-1)) return false;
  *seconds = static_cast<double>(static_cast<std::int64_t>(t) - kUnixTo2000) + (second - whole);
  return true;
}

}  // namespace quelmar_test
