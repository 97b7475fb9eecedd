// Parsing of one line of a pos_vek orbit file.
#pragma once

#include <string_view>

// One orbit sample in the units of the orbit table.
struct PosvekRecord {
  double t;  // epoch, GPS seconds since 2000-01-01 12:00:00
  double x;  // Earth-fixed position, metres
  double y;
  double z;
};

enum class PosvekLine {
  kBlank,    // only white space: not a record
  kRecord,   // a record, stored in the output
  kInvalid,  // not a record: fewer than seven fields, or a field that is not a valid number
};

// Parses one line (without its line end) of a pos_vek file: seven fields
// separated by white space (isspace in the C locale), any further fields
// ignored. Fields 1 and 2 are words and are ignored; field 3 is the whole
// seconds of the epoch, a base-10 integer within 32 bits; field 4 the
// fraction of the second; fields 5 to 7 the position in kilometres. Each
// number must be the whole word and finite (strtol/strtod syntax: signs,
// exponents, hexadecimal reals; a value that underflows is still a value).
// `record` is written only when the result is kRecord.
PosvekLine parse_posvek_line(std::string_view line, PosvekRecord* record);
