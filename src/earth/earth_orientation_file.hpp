// The files of the Earth's orientation quelmar reads, as one table of series,
// and their reader.
#pragma once

#include <string>
#include <string_view>

#include "earth/earth_orientation.hpp"
#include "time/leap_seconds.hpp"

// One series of Earth orientation parameters the IERS publishes.
struct EarthOrientationSeries {
  const char* name;       // what messages call it ("IERS EOP 20 C04")
  const char* json_name;  // --describe's "format" ("iers_c04_20")
  // Whether `start`, the first kilobytes of a file's (uncompressed)
  // content, is a file of this series.
  bool (*starts_as)(std::string_view start);
};

// The series quelmar reads, each told by its content, never by its name:
//   IERS EOP 14 C04 (IAU 2000, the "eopc04_IAU2000.62-now" of 16 fields a line),
//   IERS EOP 20 C04 (the "eopc04.1962-now" of 21 fields a line, 0h or 12h UTC),
//   IERS finals2000A (finals2000A.all, .data, .daily: the Bulletin A values).
// Null when `start` is none of them.
const EarthOrientationSeries* earth_orientation_series_starting(std::string_view start);

// Reads the Earth orientation file `path` (plain, or compressed as an orbit
// file may be) of one of the series above, told by its content, into `table`
// (emptied first; path and series set), with `leaps` placing its UTC dates
// on the orbit table's scale.
//
// Each line of values gives a UTC date and its MJD (which must agree; a 20
// C04 line's hour too, with the MJD's fraction of a day), x_p,
// y_p, UT1 - UTC and the celestial pole offsets dX, dY (finals2000A: in mas,
// turned into arcsec). Days before the leap-second table's first step
// (1972-01-01) or at or after its expiry cannot be placed in TAI and are left
// out of the table; the series' header is no values, nor are a finals2000A
// file's days that lack any of the five values before its first complete
// day, and its days from the first such one after it (the end of its
// predictions) on. A C04 series must name the columns dX and dY
// in its header: one of dPsi, dEps (the IAU 1980 nutation) is refused.
//
// Returns true on success. Returns false, `table` then holding the values
// read before the fault, with `fault` (not null) the whole message without
// "ERROR: ": "Not an Earth orientation file quelmar reads (an IERS EOP 14 or
// 20 C04 series, or a finals2000A file): FILE"; "WHAT at line N of the
// Earth orientation file FILE" for a line whose fields do not parse, whose
// date and MJD disagree, whose MJD does not follow the one before by at most
// one day, a C04 header that names dPsi or no dX, dY, and a line that is no
// line of values after them; "Could not read the Earth orientation file
// FILE[: WHY]" (the decompression's words), "The Earth orientation file FILE
// is a directory", and "... holds N days of values within the leap-second
// table (SOURCE): at least 4 are needed".
bool read_earth_orientation_file(const char* path, const LeapSecondTable& leaps, EarthOrientationTable* table,
                                 std::string* fault);
