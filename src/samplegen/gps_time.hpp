// The time scales of the sample data and the calendar text of orbit records.
//
// Orbit epochs are GPS seconds since 2000-01-01 12:00:00; product epochs are
// TAI seconds since 2000-01-01 00:00:00; TAI runs 19 s ahead of GPS time.
// The conversions are the generator's own; the constants they use
// (kTaiMinusGpsSeconds, kOrbitOriginAfter2000Seconds) are quelmar's, of
// time/time_constants.hpp, as fixed as the scales themselves. The UTC of the
// products kept in UTC stays apart from quelmar's leap-second table
// (utc_time.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace samplegen {

// GPS seconds since 2000-01-01 12:00:00 of 00:00:00 GPS time on `date`, given
// as "YYYY-MM-DD" between 2000-01-02 and 2067-12-31 (so that every orbit epoch
// of the day fits the 32-bit whole-seconds field of an orbit record); empty
// when the text is not such a date.
std::optional<std::int32_t> gps_seconds_at_midnight(std::string_view date);

// Product epoch (TAI seconds since 2000-01-01 00:00:00) of the GPS epoch `gps`
// (seconds since 2000-01-01 12:00:00).
double tai_from_gps(double gps);

// GPS epoch of the product epoch `tai`, with exactly the operations a reader of
// the product uses, (tai - 19) - 43200, so that the trajectory can be sampled
// at the very epoch (to the last bit) that a reader derives from the product.
double gps_from_tai(double tai);

// "YYYY-MM-DD HH:MM:SS.000000", the GPS calendar date and time of the epoch
// `whole_seconds` (GPS seconds since 2000-01-01 12:00:00, a whole number).
std::string gps_calendar_text(std::int32_t whole_seconds);

}  // namespace samplegen
