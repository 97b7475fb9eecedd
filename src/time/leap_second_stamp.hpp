// What a UTC product's "leap_second" attribute says: no leap second, or the
// UTC time of one, in the spellings products write.
#pragma once

#include <cstdint>
#include <string_view>

// The reading of a leap_second text.
enum class LeapSecondStamp {
  kNone,     // no leap second within the product
  kLeap,     // a leap second, at the midnight given
  kInvalid,  // no text of either kind
};

// Reads the leap_second text `text` (already cut at its first NUL byte).
//
// A time is "YYYY-MM-DD", one separator (a space, 'T' or '_': Jason-1,
// SWOT and Sentinel-6 products write one each), then "hh:mm:ss", then
// optionally '.' and a fraction of digits, then optionally blanks.
// "No leap second" is the date 0000-00-00 at 00:00:00 with a fraction of
// zeros alone, or a text of blanks alone (or empty). A leap second is
// named by the inserted second itself, "23:59:60", by the second before it,
// "23:59:59", after which the offset steps, or by the midnight it ends in,
// "00:00:00" (each with a fraction of zeros alone). For kLeap, `midnight_ntp`
// gets the midnight after the inserted second, in NTP seconds (since
// 1900-01-01); it is untouched otherwise.
LeapSecondStamp read_leap_second_stamp(std::string_view text, std::int64_t* midnight_ntp);
