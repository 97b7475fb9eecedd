// The product layouts the generator writes: one declarative table of each
// layout's file format, time scale, ellipsoid, packing, groups, variables
// and their attributes. Adding a layout is adding a row.
#pragma once

#include <span>
#include <string>

#include "packed_product.hpp"

namespace samplegen {

// What an attribute holds.
enum class AttributeValue {
  kText,             // the entry's text
  kLatitudeScale,    // the product's packing, double
  kLongitudeScale,   // double
  kAltitudeScale,    // double
  kAltitudeOffset,   // double
  kSshaScale,        // double
  kZero,             // 0.0, double
  kFill,             // the product's fill value, int
  kTimeFill,         // the fill value of Jason's 20 Hz epochs, 2^64 s, double
  kTaiUtcDifference, // TAI - UTC (s) at the first epoch, double, in the sign of the conventions
  kNoLeapSecond,     // text: "no leap second", in the spelling of the conventions
};

// One attribute: its name, what it holds, and the text of a kText one.
struct SampleAttribute {
  const char* name;
  AttributeValue value;
  const char* text;
};

// One variable: its name (null: the rate has none) and attributes, in the
// order written.
struct SampleVariable {
  const char* name;
  std::span<const SampleAttribute> attributes;
};

// Where one rate of a layout keeps its variables.
struct SampleRate {
  // The group of the time dimension and the variables, a child of the root;
  // "" for the root itself.
  const char* group;
  // The child group of `group` holding the ssha; null: beside the positions.
  const char* band_group;
  // The time dimension; for a two-dimensional rate, its cell dimension, the
  // rows being the 1 Hz rate's dimension (cells of one second each).
  const char* dimension;
  bool two_dimensional;
  SampleVariable time, latitude, longitude, altitude, ssha;
};

// One layout: a row of the table.
struct SampleLayout {
  const char* name;  // what --layout takes; quelmar's name of the layout
  bool netcdf4;      // false: netCDF-3 classic
  bool tai_epochs;   // the epochs are TAI; false: UTC
  // Global attributes: the mission's name under `mission_attribute` (null:
  // none), and the ellipsoid's semi-major axis (m) and flattening (both
  // null: the file states no ellipsoid; the positions are on WGS 84 either way).
  const char* mission_attribute;
  const char* mission;
  const char* semi_major_axis;
  const char* flattening;
  // The packing the layout fixes; null: the product's own.
  const Packing* packing;
  // The longitudes lie in [-180, 180) only (their packing holds no more).
  bool signed_longitudes;
  // The epochs must be 20 Hz ones.
  bool twenty_hz_only;
  // Every layout writes the 1 Hz rate (every 20th epoch when they are 20 Hz
  // ones) and, when they are 20 Hz ones, the 20 Hz rate with every epoch.
  SampleRate rate_1hz, rate_20hz;
};

// Every layout.
std::span<const SampleLayout> sample_layouts();

// The layout called `name`, or null.
const SampleLayout* find_sample_layout(const std::string& name);

// The packing that the layout called `name` fixes; null when it fixes none
// or no layout has that name.
const Packing* fixed_packing(const std::string& name);

// Whether `layout` states TAI - UTC (an attribute tai_utc_difference or leap_second).
bool states_tai_utc(const SampleLayout& layout);

}  // namespace samplegen
