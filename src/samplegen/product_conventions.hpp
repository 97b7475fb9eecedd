// The conventions a product file may follow where its layout leaves the
// choice open, as real products of one layout differ in them.
#pragma once

#include <span>
#include <string>

namespace samplegen {

// One way of writing "no leap second in this file" in the attribute
// leap_second: its name for --no-leap-second and the text written.
struct LeapSecondSpelling {
  const char* name;
  const char* text;
};

// Every spelling met in real products; the first is the default.
//   space       "0000-00-00 00:00:00"         (Jason-1, SARAL, HY-2B)
//   T           "0000-00-00T00:00:00"         (the SWOT nadir GDR)
//   underscore  "0000-00-00_00:00:00"         (Sentinel-6)
//   fraction    "0000-00-00T00:00:00.000000"  (HY-2B's global Time_Of_Leap_Second)
std::span<const LeapSecondSpelling> leap_second_spellings();

// The spelling called `name`, or null.
const LeapSecondSpelling* find_leap_second_spelling(const std::string& name);

// How a product file writes what its layout leaves open. The defaults give
// the files the generator has always written.
struct ProductConventions {
  // tai_utc_difference holds UTC - TAI (e.g. -37 s) instead of TAI - UTC.
  bool tai_utc_negative = false;
  // The text of leap_second when no leap second falls in the file.
  const char* no_leap_second = leap_second_spellings().front().text;
  // The layout's ellipsoid attributes are written; false: none.
  bool ellipsoid = true;
  // The ssha variables are written; false: none.
  bool ssha = true;
  // Every text attribute is followed by a NUL and bytes of garbage, stored
  // as NC_CHAR of that padded length.
  bool nul_padded_text = false;
  // The variables' text attributes are NC_STRING rather than NC_CHAR (the
  // global ones stay NC_CHAR); netCDF-4 layouts only.
  bool string_attributes = false;
  // The name of the global attribute naming the mission; empty: the layout's
  // own (and none where the layout has none).
  std::string mission_attribute;
};

}  // namespace samplegen
