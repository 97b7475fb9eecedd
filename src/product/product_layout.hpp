// The product layouts quelmar reads: one declarative table of where each
// mission family keeps its epochs, positions, ssha and ellipsoid.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>

// The time scale of a layout's epochs. Either way they are seconds since
// 2000-01-01 00:00:00 of that scale; UTC ones are converted to TAI with the
// leap-second table as they are read.
enum class ProductTimeScale { kTai, kUtc };

// The name of `scale` as the summary and the -diffs file write it: "TAI", "UTC".
const char* time_scale_name(ProductTimeScale scale);

// Where one rate (1 Hz or 20 Hz) of a layout keeps its items.
struct RateItems {
  // The group that holds the time dimension and the variables below, as a
  // path from the root ("data_01"); "" for the root itself.
  const char* group;
  // The subgroups of `group` that may hold the ssha, in the order tried
  // ("ku", then "ka" for a Ka-band-only mission); both null: the ssha lies
  // beside the positions.
  std::array<const char*, 2> band_groups;
  const char* time_dimension;  // the dimension every variable runs along first
  const char* time;            // double epochs, seconds since 2000-01-01 00:00:00 of the layout's time scale
  const char* latitude;        // packed degrees north
  const char* longitude;       // packed degrees east, 0..360 or -180..180
  const char* altitude;        // packed metres above the ellipsoid, with add_offset and _FillValue
  const char* ssha;            // packed metres with _FillValue; null: the rate has no ssha
  // The variables are (time_dimension, cell) rather than (time_dimension):
  // epochs are their cells in storage order, row after row.
  bool two_dimensional;
};

// One layout: a row of kProductLayouts. Adding a mission family is adding a row.
struct ProductLayout {
  const char* name;  // what -layout takes, the summary and the -diffs file write
  // A variable of the root group whose presence marks a file of this layout;
  // null for the layout a file of no other signature is read as.
  const char* signature;
  ProductTimeScale time_scale;
  // Global attributes of the ellipsoid: the semi-major axis (m) under the
  // first of these names the file has (the second may be null; both null:
  // the layout states none), and the flattening. A file without any of the
  // names states no ellipsoid.
  std::array<const char*, 2> semi_major_axis;
  const char* flattening;
  // The named ellipsoid (numerics/reference_ellipsoid.hpp) of a file that
  // states none, where the mission's own documentation gives it, and that
  // documentation; both null: none, and such a file needs "-ellipsoid".
  const char* default_ellipsoid;
  const char* default_ellipsoid_source;
  // Global text attributes naming the mission: the first of these the file
  // has (the second may be null).
  std::array<const char*, 2> mission;
  // The variable of 1 Hz UTC epochs (in the 1 Hz group) whose attributes
  // "tai_utc_difference" and "leap_second" state TAI - UTC; null: none.
  const char* stated_tai_utc;
  // Whether a file of the layout may lack a rate's ssha variable: its
  // epochs then read as having none, as a rate without ssha does. When
  // false, a missing ssha is a fault of the file.
  bool ssha_optional;
  // Whether the altitude may lack "add_offset", which then reads as 0, as
  // CF has it (CryoSat-2 Level 2 files write none). When false, a missing
  // one is a fault of the file.
  bool altitude_offset_optional;
  RateItems rate_1hz;   // time null: the layout has no 1 Hz positions
  RateItems rate_20hz;  // time null: the layout has no 20 Hz positions
};

// Every layout, in the order their signatures are looked for; the last one
// is the default (no signature).
std::span<const ProductLayout> product_layouts();

// The layout called `name`, or null.
const ProductLayout* find_product_layout(const char* name);

// The names of every layout, joined by `separator`: "grouped, sentinel3, jason".
std::string product_layout_names(const char* separator);

// One line for standard error, without its line end, listing the layouts and
// what marks each: "grouped (group data_01), sentinel3 (variable time_01), ...".
std::string product_layout_signatures();

// The position rates a product may be read at, Hz.
inline constexpr int kRate1Hz = 1;
inline constexpr int kRate20Hz = 20;

// The items of `layout` at `rate_hz` (kRate1Hz or kRate20Hz).
const RateItems& rate_items(const ProductLayout& layout, int rate_hz);

// The rate a "-rate" value `text` asks for: "1" or "20", nothing else.
// Returns kRate1Hz or kRate20Hz, or 0 for any other text.
int product_rate(const char* text);
