// The units of the product's epochs, checked with the UDUNITS-2 library.
#pragma once

// The units the product's time_tai is read in.
inline constexpr const char* kTaiUnits = "seconds since 2000-01-01 00:00:00";

// What a units text says about the epochs it is attached to.
enum class TimeUnits {
  kTaiSeconds,  // they denote kTaiUnits, however spelled
  kOther,       // other units, or text that is no units at all
  kNoDatabase,  // the UDUNITS-2 units database could not be read: nothing was checked
};

// Whether `units` (a NUL-terminated text in UDUNITS-2 syntax, blanks around
// it allowed) denote seconds since 2000-01-01 00:00:00: units convertible to
// kTaiUnits whose converter takes 0 to 0 and 1 to 1 within
// kTimeUnitsTolerance. So "s since 2000-1-1" and "seconds since
// 2000-01-01T00:00:00Z" do; "days since 1950-01-01", "ms since 2000-01-01"
// and "seconds" do not. kTaiUnits itself and "seconds since 2000-01-01
// 00:00:00.0" (blanks around them allowed) are taken without the units
// database; for any other text the database is read on the first call, once
// for the process, without a message of the library's own.
TimeUnits classify_time_units(const char* units);

// Largest gap, s, between a converted 0 or 1 and itself that still counts as
// equal: the library's conversion between two time origins rounds to some
// 1e-9 s; a tenth of the report's microsecond is far above that and far
// below any origin a product would name.
inline constexpr double kTimeUnitsTolerance = 1e-7;
