// The leap-second table: TAI - UTC since 1972, and the date until which the
// table is known to be complete.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Seconds are counted as in the IERS leap-second list: NTP seconds, the UTC
// seconds since 1900-01-01 00:00:00 without the leap seconds, so that every
// UTC day has 86400 of them (kNtpAt1970 and kNtpAt2000 in time_constants.hpp).

struct LeapSecondTable {
  struct Step {
    std::int64_t ntp;             // from this UTC instant on (a midnight), NTP s
    std::int32_t tai_minus_utc;   // TAI - UTC, s
  };
  std::vector<Step> steps;  // increasing ntp; the first is 1972-01-01
  std::int64_t expires_ntp = 0;  // no leap second is known to come before this instant, NTP s
  std::string source;            // the file it was read from, or "the built-in table"
};

// Where Debian's tzdata keeps the IERS list up to date.
inline constexpr const char* kSystemLeapSecondsList = "/usr/share/zoneinfo/leap-seconds.list";

// Parses the text of an IERS leap-seconds.list file: lines "NTP OFFSET
// [# comment]" and the expiry line "#@ NTP"; other comment lines ("#...")
// and blank lines are skipped. Returns false, `table` then unspecified, when
// a line does not parse, the steps do not increase, or there is no step or
// no expiry. `source` is copied into the table.
bool parse_leap_seconds_list(std::string_view text, std::string_view source, LeapSecondTable* table);

// The copy compiled into the tool (IERS list of 2024, expiring 2027-06-28).
const LeapSecondTable& builtin_leap_seconds();

// The table in use, loaded on the first call: the system list
// (kSystemLeapSecondsList) when it can be read and parsed and expires no
// earlier than the built-in copy, the built-in copy otherwise.
const LeapSecondTable& current_leap_seconds();

// TAI - UTC (s) at the UTC instant `ntp` (NTP s): the offset of the last
// step at or before it. Returns false, `offset` untouched, before the first step.
bool tai_minus_utc(const LeapSecondTable& table, std::int64_t ntp, std::int32_t* offset);

// Whether a leap second is inserted just before the UTC instant `ntp`: the
// table has a step at `ntp` that raises the offset by one second, so that the
// UTC minute before it has a 61st second (23:59:60).
bool leap_second_inserted_before(const LeapSecondTable& table, std::int64_t ntp);

// The description of a UTC epoch the table cannot convert, for a message:
// "UTC epoch before 1972-01-01, where the leap-second table (SOURCE) begins"
// when `before` is true, else "UTC epoch at or after YYYY-MM-DD, when the
// leap-second table (SOURCE) expires: TAI - UTC is not known there (a newer
// tzdata package has a newer table)".
std::string leap_table_range_fault(const LeapSecondTable& table, bool before);
