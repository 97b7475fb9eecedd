// The constants of time, each written here and nowhere else: the lengths of
// the minute, hour and day, the origins of the counts the tool meets, and the
// fixed offsets between time scales. All in seconds.
#pragma once

#include <cstdint>

// A minute, an hour and a day of a calendar count, s (a UTC day with no leap
// second in it, and every day of the atomic scales).
inline constexpr std::int64_t kSecondsPerMinute = 60;
inline constexpr std::int64_t kSecondsPerHour = 3600;
inline constexpr std::int64_t kSecondsPerDay = 86400;

// NTP seconds, the UTC count of the IERS leap-second list (seconds since
// 1900-01-01 00:00:00 without the leap seconds, 86400 to the day), at
// 1970-01-01 00:00:00 (70 years of 365 days and 17 leap days) and at
// 2000-01-01 00:00:00 (and 10957 days more).
inline constexpr std::int64_t kNtpAt1970 = 2208988800;
inline constexpr std::int64_t kNtpAt2000 = 3155673600;
// Days from 1970-01-01 to 2000-01-01: the days before the products' origin
// in a count of days since 1970 (civil_date.hpp).
inline constexpr std::int64_t kDays1970To2000 = (kNtpAt2000 - kNtpAt1970) / kSecondsPerDay;

// The Modified Julian Date (days since 1858-11-17 00:00:00) of 1970-01-01.
inline constexpr std::int64_t kMjdAt1970 = 40587;

// The orbit table's origin, 2000-01-01 12:00:00, in seconds after the
// products' origin, 2000-01-01 00:00:00 (of the same scale).
inline constexpr std::int64_t kOrbitOriginAfter2000 = 43200;
// The same origin in seconds after 1970-01-01 00:00:00 (of the same scale).
inline constexpr std::int64_t kOrbitOriginAfter1970 = (kNtpAt2000 - kNtpAt1970) + kOrbitOriginAfter2000;

// TAI - GPS, s: fixed since GPS time began (1980-01-06, when TAI - UTC was 19 s).
inline constexpr std::int64_t kTaiMinusGps = 19;
// GPS - BDT, s: BeiDou time began on 2006-01-01 00:00:00 UTC, 14 s behind GPS time.
inline constexpr std::int64_t kGpsMinusBdt = 14;
// GLONASS time - UTC, s: Moscow time, 3 h ahead.
inline constexpr std::int64_t kGloMinusUtc = 10800;

// The orbit table's origin and TAI - GPS as doubles, exactly, for epochs
// counted in floating seconds.
inline constexpr double kOrbitOriginAfter2000Seconds = static_cast<double>(kOrbitOriginAfter2000);
inline constexpr double kTaiMinusGpsSeconds = static_cast<double>(kTaiMinusGps);

// TT - TAI: 32.184 s exactly, by the definition of Terrestrial Time (IAU
// 1991 Resolution A4), in whole milliseconds so that it splits into whole
// seconds and a fraction without rounding, and in seconds (the double
// nearest 32.184, as the quotient is correctly rounded).
inline constexpr std::int64_t kTtMinusTaiMilliseconds = 32184;
inline constexpr double kTtMinusTaiSeconds = static_cast<double>(kTtMinusTaiMilliseconds) / 1000.0;
