// The records of the two kinds of DORIS orbit files with a PDS header: the
// Envisat DORIS orbits (DOR_VOR_AX, DOR_POR_AX), fields separated by
// blanks, and the CNES orbit bulletins (JA2_POR_AX, SRL_POR_AX, ...), fields
// of fixed width that run together.
#pragma once

#include <cstdint>
#include <string_view>

#include "time/time_system.hpp"

// What a record gives the orbit table: its epoch as a calendar epoch of the
// file's time scale (the fraction of the second apart, as the other readers
// keep it) and the position, m.
struct DorisRecord {
  CalendarEpoch epoch{};
  double x = 0.0, y = 0.0, z = 0.0;
};

// Where a record does not parse: the field's name ("X") and its place in
// the record, as a message shows them ("field 5", "columns 18-30").
struct DorisFieldFault {
  const char* field = nullptr;  // null: the record parsed
  std::string_view text;        // the field's text as written (a view of the line)
  std::int32_t first = 0;       // Envisat: the field's number from 1; CNES: its first column from 1
  std::int32_t last = 0;        // CNES: its last column; 0 for Envisat
};

// Parses an Envisat DORIS orbit record: eleven fields separated by blanks,
//   1 date "DD-MON-YYYY" (MON: JAN..DEC), 2 time "hh:mm:ss.ffffff" (UTC),
//   3 UT1 - UTC (s), 4 the absolute orbit number, 5-7 X Y Z (m), 8-10 the
//   velocities (m/s), 11 the quality flag,
// e.g. "22-JUL-2002 21:55:28.000000 -.231465 +01479 +6923583.014 +0411887.081
// -1807104.983 +1946.128185 -1537.882643 +7132.623584      3". Numbers are
// decimal with an optional sign; the orbit number and the flag integers.
// The date must exist, the second may be 60 (the conversion judges it).
// Returns a fault with `field` null and `record` set when the record
// parses; else the first field that does not (a missing field is reported
// with an empty text; a twelfth field as "end of record").
DorisFieldFault parse_envisat_doris_record(std::string_view line, DorisRecord* record);

// Parses a CNES orbit bulletin record: fixed-width fields (columns from 1)
//   1-5 the day since 1950-01-01 (I5), 6-17 the second of the day (F12.6),
//   18-30, 31-43, 44-56 X, Y, Z (m, F13.4), 57-69, 70-82 VX, VY (m/s,
//   F13.7), 83-96 VZ (m/s, F14.8),
// e.g. "2135778960.000000 2744429.1178 4956211.5894-5227028.5774-5084.3311761
// -1828.7745637-4402.30106553", each field right-aligned with blanks before
// it. The second of the day is 0 <= s < 86401 (86400 and on: the 61st second
// of a UTC day with a leap second, given as second 60). The epoch is the
// calendar epoch of that day and second, in the file's time scale.
// Returns as parse_envisat_doris_record; a record of other than 96
// characters is the caller's to refuse first.
DorisFieldFault parse_cnes_bulletin_record(std::string_view line, DorisRecord* record);

// The characters of a CNES orbit bulletin record (without its line end).
inline constexpr std::size_t kCnesBulletinRecordChars = 96;
