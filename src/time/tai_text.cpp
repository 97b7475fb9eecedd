#include "time/tai_text.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "time/civil_date.hpp"
#include "time/leap_seconds.hpp"
#include "time/time_constants.hpp"
#include "time/utc_from_tai.hpp"

namespace {

// Days from 1970-01-01 to 2000-01-01, the origin of the UTC count.
std::int64_t days_to_2000() { return days_from_civil(2000, 1, 1); }

}  // namespace

std::string tai_text(double tai) {
  char text[96];
  std::snprintf(text, sizeof text, "TAI %.1f", tai);
  static const UtcFromTai utc_from_tai(current_leap_seconds());
  double utc = 0.0;
  if (!utc_from_tai.convert(tai, &utc)) return text;
  // The second the instant lies in, and its day (both rounded down, before 2000 too).
  const auto seconds = static_cast<std::int64_t>(std::floor(utc));
  const std::int64_t day = (seconds - (seconds % kSecondsPerDay + kSecondsPerDay) % kSecondsPerDay) / kSecondsPerDay;
  const std::int64_t of_day = seconds - day * kSecondsPerDay;
  const CivilDate date = civil_from_days(days_to_2000() + day);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, " = %04lld-%02d-%02dT%02lld:%02lld:%02lldZ", static_cast<long long>(date.year),
                date.month, date.day, static_cast<long long>(of_day / kSecondsPerHour),
                static_cast<long long>(of_day % kSecondsPerHour / kSecondsPerMinute),
                static_cast<long long>(of_day % kSecondsPerMinute));
  return std::string(text) + stamp;
}
