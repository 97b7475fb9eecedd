// Days of the proleptic Gregorian calendar, for turning calendar epochs into
// seconds of a time scale.
#pragma once

#include <cstdint>

// The number of days from 1970-01-01 to `year`-`month`-`day` (negative
// before it). month in 1..12, day in 1..31; the date is not checked (a day
// past the month's end runs on into the next month).
// Method: H. Hinnant's days_from_civil (era of 400 years), exact for every
// year within +-2^31 days.
std::int64_t days_from_civil(std::int64_t year, std::int32_t month, std::int32_t day);

// The number of days in `month` (1..12) of `year`, leap years included.
std::int32_t days_in_month(std::int64_t year, std::int32_t month);

// The date `days` days after 1970-01-01: the inverse of days_from_civil.
struct CivilDate {
  std::int64_t year;
  std::int32_t month;  // 1..12
  std::int32_t day;    // 1..31
};
CivilDate civil_from_days(std::int64_t days);
