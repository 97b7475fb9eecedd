// The time systems of SP3 orbit files and the conversion of their calendar
// epochs to the orbit table's time scale: GPS seconds since 2000-01-01 12:00:00.
#pragma once

#include <cstdint>
#include <string_view>

#include "time/leap_seconds.hpp"

enum class TimeSystem {
  kGps,  // GPS time
  kQzs,  // QZSS time: GPS time
  kGal,  // Galileo System Time: GPS time
  kIrn,  // NavIC (IRNSS) time: GPS time
  kTai,  // International Atomic Time: GPS + 19 s
  kBdt,  // BeiDou time: GPS - 14 s
  kUtc,  // Coordinated Universal Time: TAI - (TAI - UTC), from the leap-second table
  kGlo,  // GLONASS time: UTC + 3 h
};

// The time system named by the three letters `name` of an SP3 "%c" line
// ("GPS", "QZS", "GAL", "IRN", "TAI", "BDT", "UTC", "GLO"). Returns false,
// `system` untouched, for any other text.
bool parse_time_system(std::string_view name, TimeSystem* system);

// Whether epochs of `system` need the leap-second table (UTC and GLO).
bool needs_leap_seconds(TimeSystem system);

// An epoch as an SP3 epoch line gives it, in its file's time system.
struct CalendarEpoch {
  std::int32_t year;
  std::int32_t month;   // 1..12
  std::int32_t day;     // 1..days in the month
  std::int32_t hour;    // 0..23
  std::int32_t minute;  // 0..59
  std::int32_t second;  // 0..60 (60 only during a UTC leap second)
  double fraction;      // [0, 1), s
};

enum class EpochConversion {
  kOk,
  kSecond60,         // second 60 where no leap second is inserted (or in a time system without leap seconds)
  kBeforeLeapTable,  // a UTC or GLO epoch before 1972-01-01, where the table begins
  kPastLeapTable,    // a UTC or GLO epoch at or after the table's expiry
};

// The whole GPS seconds since 2000-01-01 12:00:00 of `epoch` in `system`
// (the fraction of the second is the caller's to add, as
// double(whole) + epoch.fraction, the same operation as the pos_vek reader's).
//   GPS, QZS, GAL, IRN: the calendar seconds themselves;
//   TAI: minus 19 s (TAI - GPS);
//   BDT: plus 14 s (GPS - BDT);
//   UTC: plus TAI - UTC at the epoch from `leaps`, minus 19 s; 23:59:60 is
//        the inserted second before a step and takes the offset before it;
//   GLO: as UTC after taking off 3 h (its leap second is at 02:59:60).
// `leaps` is read only for UTC and GLO and may be null otherwise.
// Returns kOk with `gps_seconds` set, or the fault, `gps_seconds` untouched.
EpochConversion gps_seconds_of(const CalendarEpoch& epoch, TimeSystem system, const LeapSecondTable* leaps,
                               std::int64_t* gps_seconds);
