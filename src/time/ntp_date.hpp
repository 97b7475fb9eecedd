// The UTC date of an NTP instant, as messages and attributes write it.
#pragma once

#include <cstdint>
#include <string>

// "YYYY-MM-DD", the UTC day that the instant `ntp` (NTP seconds, UTC seconds
// since 1900-01-01 00:00:00, 86400 to the day) lies in: the day rounded
// down, before 1970 too.
std::string ntp_date(std::int64_t ntp);
