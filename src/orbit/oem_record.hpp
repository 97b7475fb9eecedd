// The fields of CCSDS Orbit Ephemeris Messages (OEM) that the reader
// converts, in either form of the message (KVN text, XML): epochs, time
// systems, reference frames and position units, each known one in a table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "earth/reference_frame.hpp"
#include "time/leap_seconds.hpp"
#include "time/time_system.hpp"

// Parses an OEM epoch, white space around it allowed: the calendar form
// "yyyy-mm-ddThh:mm:ss[.f...][Z]" or the day-of-year form
// "yyyy-dddThh:mm:ss[.f...][Z]" (day 1 is January 1st), four-digit year,
// two-digit (three for the day of the year) fields. The date must exist; the
// hour is 0..23, the minute 0..59, the second 0..60 (60 is the conversion's
// to judge). The fraction is read as a double of its own, as an EOF time's
// (parse_eof_time). Returns false, `epoch` untouched, for anything else.
bool parse_oem_epoch(std::string_view text, CalendarEpoch* epoch);

// One time system an OEM's TIME_SYSTEM may name and quelmar converts.
struct OemTimeSystem {
  const char* name;  // as the message writes it: "UTC", "TAI", "GPS", "TT"
  TimeSystem scale;  // the scale gps_seconds_of converts its calendar reading from
  // Milliseconds the system runs ahead of `scale` (TT: TAI + 32.184 s).
  std::int64_t ahead_ms;
};

// The time system named `name` (exactly, upper case), or null when quelmar
// does not convert it (UT1, TDB, TCB, MET and the other names of the
// message's registry).
const OemTimeSystem* oem_time_system(std::string_view name);

// "UTC, TAI, GPS or TT": the names of oem_time_system's table, for messages.
std::string oem_time_system_names();

// The orbit table's epoch of `epoch` in `system`: GPS seconds since
// 2000-01-01 12:00:00, as double(whole seconds) + fraction of the second
// (the other readers' operation), the fraction less the system's lead when
// it has one. `leaps` is read for UTC only. Returns the conversion's
// outcome; `gps` is set on kOk only.
EpochConversion oem_gps_epoch(const CalendarEpoch& epoch, const OemTimeSystem& system, const LeapSecondTable* leaps,
                              double* gps);

// The frame named by an OEM's REF_FRAME `name` (exactly, upper case): the
// Earth-fixed realisations of the ITRS as the registry of the message's
// standard spells them (ITRF, ITRF-93, ITRF-97, ITRF2000 ... ITRF2020), the
// inertial GCRF, ICRF (about the Earth: the GCRF) and EME2000. Returns
// false, `frame` untouched, for any other (TOD, MOD, TEME, TDR, ...).
bool oem_reference_frame(std::string_view name, ReferenceFrame* frame);

// "ITRF, ITRF-93, ..., GCRF, ICRF or EME2000": the frames of
// oem_reference_frame's table, for messages.
std::string oem_reference_frame_names();

// The factor that turns a position in `unit` into metres: "km" 1000, "m" 1.
// Returns false, `factor` untouched, for any other unit.
bool oem_position_unit(std::string_view unit, double* factor);

// A text of the message as a fault's message quotes it: at most 40
// characters (then "..."), control characters as '?', so that the message
// stays one line.
std::string shown_oem_text(std::string_view text);
