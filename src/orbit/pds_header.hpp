// The KEY=value lines of the ASCII headers of ESA's PDS products: the main
// and the specific product header (MPH, SPH) and the data set descriptors
// (DSD) that the DORIS orbit files of Envisat and the CNES orbit bulletins
// of Jason-2 and SARAL share.
#pragma once

#include <cstdint>
#include <string_view>

// One header field, its texts viewing the line it was parsed from.
struct PdsField {
  std::string_view key;    // "NUM_DSR"
  std::string_view value;  // quoted: the text between the quotes, the blanks around it removed; else as written ("+0000001589")
  std::string_view unit;   // the unit in angle brackets after an unquoted value ("bytes"); empty when none
  bool quoted = false;
};

enum class PdsLine {
  kField,    // KEY=value
  kSpacer,   // blanks alone (or nothing): the headers pad their parts with such lines
  kInvalid,  // anything else (a data record, a damaged line)
};

// Parses one header line, its line end removed. A field is KEY=VALUE where
// KEY is one or more upper-case letters, digits and '_' and VALUE either
// "TEXT" (quoted; nothing may follow the closing quote) or a text without
// blanks or quotes, followed by an optional unit in angle brackets
// (+0000000378<bytes>: value "+0000000378", unit "bytes"). `field` is set
// for kField only.
PdsLine parse_pds_line(std::string_view line, PdsField* field);

// Parses an unquoted integer value as the headers write it: an optional
// sign and decimal digits, at most 18 after the leading zeros
// ("+0000001589", "+00000000000000204981", "-1", "0"). Returns
// false, `value` untouched, for anything else.
bool parse_pds_integer(std::string_view text, std::int64_t* value);
