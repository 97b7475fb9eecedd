// The fields of Earth Explorer orbit files (EOF) that the reader converts:
// the times of a state vector, its coordinates, and the record count.
#pragma once

#include <cstdint>
#include <string_view>

#include "time/time_system.hpp"

// `text` without the XML white space (space, tab, CR, LF) around it.
std::string_view trim_xml_space(std::string_view text);

// Parses a time field "PREFIXyyyy-mm-ddThh:mm:ss[.f...]" (e.g.
// "TAI=2023-08-23T12:32:16.035127"), white space around it allowed: `prefix`
// ("TAI=", "UTC="), then the calendar date and time with two-digit fields
// and a four-digit year, then an optional fraction of one or more digits.
// The date must exist; the hour is 0..23, the minute 0..59, the second
// 0..60 (60 is the conversion's to judge). The fraction is read as a double
// of its own (".035127"), so that the epoch is whole + fraction, as a
// pos_vek epoch is. Returns false, `epoch` untouched, for anything else.
bool parse_eof_time(std::string_view text, std::string_view prefix, CalendarEpoch* epoch);

// Parses a coordinate: a decimal number, white space around it and a
// leading '+' allowed, finite. Returns false, `value` untouched, otherwise.
bool parse_eof_number(std::string_view text, double* value);

// Parses the count attribute of List_of_OSVs: decimal digits only (at least
// one), at most 18 of them. Returns false, `count` untouched, otherwise.
bool parse_eof_count(std::string_view text, std::int64_t* count);
