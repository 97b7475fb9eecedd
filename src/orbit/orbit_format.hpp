// The orbit formats quelmar reads, as one table: each row says what the
// command line, --describe, the hints, the sample generator and the tests
// need of a format. A new format is its reader and one more row.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "earth/reference_frame.hpp"
#include "orbit/orbit_class.hpp"
#include "orbit/orbit_provenance.hpp"
#include "orbit/orbit_table.hpp"
#include "orbit/readposvekfile.hpp"
#include "orbit/satellites.hpp"

// What an orbit reader tells of its file besides the records, as far as it
// got before a fault.
struct OrbitFacts {
  // The file's header was read whole (a format without a header: false).
  bool header_read = false;
  // The satellites the file names, as written, in its order: an SP3 file's
  // satellite list, an EOF file's Mission when it has one, a CPF file's
  // target name; pos_vek: none.
  std::vector<std::string> satellites;
  // What the file states its orbit's class by (an SP3 orbit type, an EOF
  // File_Type), as written; empty when it states none.
  std::string stated_class;
  // Why a pos_vek file could not be read (kNone for other formats).
  PosvekFault fault = PosvekFault::kNone;
  // The frame of the positions the reader left in the table: Earth-fixed
  // for every format but one that states an inertial frame, whose positions
  // are turned Earth-fixed after the read.
  ReferenceFrame frame = ReferenceFrame::kEarthFixed;
  // Who made the orbit and how, as the file says: (key, value) pairs in the
  // order the reader met them, keys of the format's own ("agency",
  // "comment"); a key may recur (one "comment" a comment line). Empty for a
  // format that says nothing of it.
  OrbitProvenance provenance;
  // The option a file needs that the request did not give, when that is all
  // that kept the reader from it ("-doris-time" for a CNES orbit bulletin
  // without a time scale); null otherwise.
  const char* missing_option = nullptr;
};

// What a run asks of an orbit reader besides the file.
struct OrbitRequest {
  // The satellite to read of a file of several ("L27"), or null; ignored by
  // formats of one satellite a file.
  const char* satellite = nullptr;
  // The time scale of the epochs of a file that does not state it ("utc",
  // "tai": -doris-time), or null; ignored by formats that state theirs.
  const char* time_scale = nullptr;
};

// One orbit format.
struct OrbitFormat {
  const char* option;      // the command-line option that gives a file of it ("-sp3")
  const char* name;        // what prose calls it ("SP3", "EOF")
  const char* long_name;   // what the hint for a missing orbit calls it ("Earth Explorer orbit file")
  const char* a_name;      // `name` with its article ("an SP3")
  const char* kind_noun;   // what a hint calls a file of it ("an SP3 orbit file")
  const char* json_name;   // --describe's "format" ("sp3")
  const char* help;        // the option's line in the help texts (the first one's gains which options are required)
  // How its content is recognised, one of the two non-null: by the start of
  // the (uncompressed) content, or, tried after every other kind of file, by
  // what its reader makes of the first line that is not blank.
  bool (*starts_as)(std::string_view start);
  PosvekLine (*first_line)(const char* path);
  // Whether one file may hold several satellites, so that -sat chooses one.
  bool several_satellites;
  // Reads the file `path` into `orbit` (emptied first) by the format's
  // reader, whose declaration gives the messages and faults, and fills
  // `facts` (not null) as that reader goes, as `request` asks.
  // Returns 0 on success, 1 on a fault.
  int (*read)(OrbitTable* orbit, const char* path, const OrbitRequest& request, OrbitFacts* facts);
  // The class of the orbit from the file's OrbitFacts::stated_class.
  OrbitClass (*orbit_class)(std::string_view stated_class);
  // The satellite a name of OrbitFacts::satellites is, in the table of
  // known satellites (null: not there); null for a format naming none.
  const Satellite* (*satellite_of)(std::string_view named);
  // The identity a name of OrbitFacts::satellites gives the orbit (kNone
  // when empty); null for a format naming none.
  SatelliteIdentity (*identity_of)(std::string_view named);
  // What follows the option in the help's synopsis ("SP3_FILE [-sat ID]").
  const char* synopsis_operand;
  // The help's paragraph on the format, lines of at most 88 characters each
  // ending in a newline; null for a format the help has none of.
  const char* help_paragraph;
  // What the help calls the satellite a file of it names ("an SP3 file's
  // satellite"); null for a format naming none.
  const char* satellite_in_help;
};

// The formats, in the order of their options on the command line; the
// first (pos_vek) is the tool's original one.
std::span<const OrbitFormat> orbit_formats();

// How many formats there are.
inline constexpr std::size_t kOrbitFormatCount = 6;

// The format whose content starts as `start` (OrbitFormat::starts_as), in
// table order; null when none does.
const OrbitFormat* orbit_format_starting(std::string_view start);

// The format whose reader reads `path`'s first line that is not blank as a
// record (OrbitFormat::first_line), in table order, with `*blank` set when it
// finds no such line (a file that reader reads as no records); null when
// none reads it.
const OrbitFormat* orbit_format_by_first_line(const char* path, bool* blank);

// The format of the option `option` ("-eof"); null when none has it.
const OrbitFormat* orbit_format_of_option(std::string_view option);

// The format whose json_name is `json_name` ("sp3"); null when none has it.
const OrbitFormat* orbit_format_of_json_name(std::string_view json_name);

// The orbit class of what `format` read: format.orbit_class(facts.stated_class).
OrbitClass orbit_class_of(const OrbitFormat& format, const OrbitFacts& facts);

// The formats in the order file_kind tries them: those told by the start of
// their content, in table order, then those told by their reader.
std::vector<const OrbitFormat*> formats_in_recognition_order();

// `items` joined with ", ", but `last` (" or ", " and ") before the last one.
std::string listed(const std::vector<std::string>& items, std::string_view last);

// Why an orbit read with `facts` from the file `path` cannot be followed as
// it is by a program that turns no frame Earth-fixed (the sample
// generator): "File F gives its positions in the inertial frame NAME, not
// in an Earth-fixed one" (NAME the file's own, from the provenance's
// "ref_frame", else reference_frame_name) when facts.frame is not
// Earth-fixed; empty when it is.
std::string inertial_frame_refusal(const char* path, const OrbitFacts& facts);
