#include "gps_time.hpp"

#include <chrono>
#include <cstdio>

#include "time/time_constants.hpp"

namespace samplegen {
namespace {

using namespace std::chrono;

// Time origin of the product epochs.
constexpr sys_days kOriginDay = year{2000} / January / 1;
// Accepted range of orbit start dates.
constexpr sys_days kFirstDate = year{2000} / January / 2;
constexpr sys_days kLastDate = year{2067} / December / 31;

}  // namespace

std::optional<std::int32_t> gps_seconds_at_midnight(std::string_view date) {
  int y = 0;
  unsigned m = 0, d = 0;
  int consumed = 0;
  const std::string text(date);
  if (std::sscanf(text.c_str(), "%4d-%2u-%2u%n", &y, &m, &d, &consumed) != 3 ||
      consumed != static_cast<int>(text.size()) || text.size() != 10) {
    return std::nullopt;
  }
  const year_month_day ymd{year{y}, month{m}, day{d}};
  if (!ymd.ok() || sys_days{ymd} < kFirstDate || sys_days{ymd} > kLastDate) return std::nullopt;
  const seconds since_origin = sys_days{ymd} - kOriginDay;
  return static_cast<std::int32_t>(since_origin.count() - kOrbitOriginAfter2000);
}

double tai_from_gps(double gps) { return gps + kOrbitOriginAfter2000Seconds + kTaiMinusGpsSeconds; }

double gps_from_tai(double tai) { return tai - kTaiMinusGpsSeconds - kOrbitOriginAfter2000Seconds; }

std::string gps_calendar_text(std::int32_t whole_seconds) {
  // GPS time has no leap seconds, so the calendar of GPS time is plain arithmetic.
  const sys_seconds at = sys_seconds{kOriginDay} + seconds{whole_seconds + kOrbitOriginAfter2000};
  const sys_days day_start = floor<days>(at);
  const year_month_day ymd{day_start};
  const hh_mm_ss clock{at - day_start};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d.000000", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

}  // namespace samplegen
