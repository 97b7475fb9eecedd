// Parsing of the lines of an SP3 orbit file (SP3-c and SP3-d): the header
// lines the reader needs, the epoch lines and the position records.
// Columns are counted from 1, as the format's descriptions count them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "time/time_system.hpp"

// Satellites an SP3 identifier can name: a system letter A..Z and a number 00..99.
inline constexpr std::int32_t kSp3SatelliteIds = 26 * 100;

// A satellite identifier, "L27" or "G01": a system letter and two digits.
struct Sp3SatelliteId {
  char letters[3];
  // A dense index, 0 .. kSp3SatelliteIds - 1.
  std::int32_t index() const { return (letters[0] - 'A') * 100 + (letters[1] - '0') * 10 + (letters[2] - '0'); }
  std::string text() const { return std::string(letters, 3); }
  bool operator==(const Sp3SatelliteId&) const = default;
};

// Parses the three characters `field` of an identifier: an upper-case letter
// and two digits. As in the older SP3 versions, a blank letter means GPS
// ('G') and a blank tens digit is 0: "  1", " 01" and "G 1" read as "G01".
// Returns false, `id` untouched, for anything else, number 00 included
// ("  0" is an empty slot of the header's list).
bool parse_sp3_satellite_id(std::string_view field, Sp3SatelliteId* id);

// The first header line, "#cP2008  8 30 21  0  0.00000000    5406 ...".
struct Sp3FirstLine {
  char version;            // 'c' or 'd' (any letter is given back: the caller judges)
  std::int64_t epochs;     // columns 33-39: the number of epochs the file holds
};
enum class Sp3FirstLineFault { kNone, kNotSp3, kEpochCount };
// Parses the first line: "#" and a lower-case version letter in columns 1-2,
// 'P' or 'V' in column 3, the number of epochs, a non-negative integer, in
// columns 33-39. Returns kNotSp3 when columns 1-3 are not of that form,
// kEpochCount when the epoch count is not; `first` is set only on kNone.
Sp3FirstLineFault parse_sp3_first_line(std::string_view line, Sp3FirstLine* first);

// The number of satellites in columns 4-6 of the first "+" line, a
// non-negative integer (blanks around it allowed). False when it is not.
bool parse_sp3_satellite_count(std::string_view line, std::int32_t* count);

// The satellite list of a "+" line: the 17 three-character slots from column
// 10 on (fewer when the line is shorter). Slot k (0..16) of `line`, or an
// empty view when the line ends before it.
std::string_view sp3_satellite_slot(std::string_view line, std::int32_t k);
inline constexpr std::int32_t kSp3SlotsPerLine = 17;

// The time system letters of a "%c" line: columns 10-12 (shorter when the
// line is).
std::string_view sp3_time_system_field(std::string_view line);

// The orbit type of the first header line: columns 53-55 ("FIT", "EXT",
// "BCT", "HLM"; shorter or empty when the line is).
std::string_view sp3_orbit_type_field(std::string_view first_line);

// A text of the first header line that tells who made the orbit and how:
// its provenance key and its columns.
struct Sp3HeaderText {
  const char* key;
  std::size_t first, last;  // columns, from 1
};

// The first line's texts, in column order: "data_used" (41-45),
// "coordinate_system" (47-51), "orbit_type" (53-55), "agency" (57-60).
std::span<const Sp3HeaderText> sp3_first_line_texts();

// The columns of `text` in `first_line`, blanks around them removed
// (shorter or empty when the line is).
std::string_view sp3_header_text(std::string_view first_line, const Sp3HeaderText& text);

// The text of a comment line "/* ...": what follows the "/*", without the
// filler writers put in what they leave of a comment line (words of the
// letters C and c alone: "CCCCCCCCCCCCCC Contact : Laurent SOUDARIN
// CCCCCCCCCCCCCCC", "ccccc ccccc") at its start and end, nor blanks around
// it; empty for a line of filler alone.
std::string_view sp3_comment_text(std::string_view line);

// Parses an epoch line "*  YYYY MM DD hh mm ss.ssssssss": '*' in column 1
// and six fields separated by blanks: year (1..9999), month, day (a day of
// that month), hour (0..23), minute (0..59), and the seconds (0 to below 61,
// digits with an optional decimal point and digits, no sign). Second 60 is
// given back for the caller to judge. The fraction is read as the decimal
// number ".ssssssss" alone, correctly rounded. Returns false, `epoch`
// unspecified, when the line is not of that form.
bool parse_sp3_epoch_line(std::string_view line, CalendarEpoch* epoch);

// A position record "P<id> x y z clock ...": the identifier in columns 2-4,
// then X, Y, Z in kilometres, each a finite decimal number, in one of two
// layouts:
// - the format's columns 5-18, 19-32 and 33-46 (F14.6, or more decimals in
//   the same width), blanks around each number allowed; a record is in them
//   when the numbers of X, Y and Z end at columns 18, 32 and 46 (a digit
//   there, not followed by a digit or a point in columns 19 and 33);
// - wider fields, as writers of 0.1 mm positions make them (F15.7,
//   F16.8, ...): any other record, whose X, Y and Z are then the first three
//   blank-separated words after column 4, a fourth (the clock) following
//   them, so that a record cut short within Z is refused; a record whose
//   words do not read so is read in the format's columns after all (numbers
//   that fill their 14 columns, with no blank between them).
// The clock and everything after Z are not read. Returns false, outputs
// unspecified, when the identifier or a coordinate does not parse.
bool parse_sp3_position_line(std::string_view line, Sp3SatelliteId* id, double* x_km, double* y_km, double* z_km);
