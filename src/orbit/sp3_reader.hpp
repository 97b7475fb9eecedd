// Reader of SP3 orbit files (SP3-c and SP3-d), plain or compressed.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "orbit/orbit_table.hpp"

// What an SP3 file's header says about the file as a whole.
struct Sp3Header {
  bool read = false;                    // the header was read whole (the rest below is set)
  std::vector<std::string> satellites;  // the satellite list ("L27"), in the header's order
  std::string orbit_type;               // columns 53-55 of the first line, as written ("FIT")
  // Who made the orbit and how, as (key, text) in file order, blanks around
  // each text removed and empty ones left out: of the first line, the data
  // used ("data_used", columns 41-45: "DORIS"), the coordinate system
  // ("coordinate_system", 47-51: "ITR05"), the orbit type ("orbit_type") and
  // the agency ("agency", 57-60: "CNES"); then one "comment" for each "/*"
  // line, its text (sp3_comment_text) unless that is empty.
  std::vector<std::pair<std::string, std::string>> provenance;
};

// Reads the positions of one satellite from the SP3 file `path` into the
// orbit table `orbit`.
//
// The file may be plain text or compressed (gzip, Unix compress, bzip2, xz:
// recognised by content). The header gives the version ("#c" or "#d"), the
// number of epochs, the satellite list ("+" lines) and the time system
// (columns 10-12 of the first "%c" line: GPS, QZS, GAL, IRN, TAI, BDT, UTC or
// GLO); "++", "%f", "%i" and any number of "/*" lines are read past. Then
// come epoch lines "*  YYYY MM DD hh mm ss.ssssssss", each followed by its
// records: positions "P<id> x y z clock" (km, in the format's columns or in
// wider fields: see parse_sp3_position_line), which are kept for the chosen
// satellite; velocities ("V"), correlations ("EP", "EV") and blank lines are
// read past; "EOF" ends the file.
//
// satellite: the satellite to read ("L27"), or null: then the file must list
//   exactly one satellite.
// Each kept position is stored as
//   t = double(whole GPS seconds since 2000-01-01 12:00:00) + fraction of the
//       epoch's second (see gps_seconds_of for each time system),
//   x, y, z = km * 1000 (metres).
// A position 0, 0, 0 marks a missing one and is left out; the clock is not
// read. UTC and GLO epochs take TAI - UTC from current_leap_seconds().
//
// orbit: out; emptied first, then holds the kept positions.
// Returns 0 on success, after writing "*** SUCCESS reading SP3 file. %d
// records\n" (the positions kept) to standard output. Returns 1 after
// writing one "ERROR: ..." line naming the file (and the line, where there is
// one) to standard error when the file cannot be opened or read, its header
// is missing or malformed, its time system unknown, a line does not parse, a
// record names a satellite the header does not list or repeats one within an
// epoch, the epochs do not increase strictly, an epoch cannot be converted
// (second 60 outside a leap second, a UTC epoch outside the leap-second
// table), the number of epochs is not the header's, the "EOF" line is
// missing, or the satellite choice fails (several satellites and no
// `satellite`, or a `satellite` the file does not list). What was stored
// before the fault stays in the table.
// header: optional out; when not null, filled as soon as the header is read
// (before the satellite is chosen), so that it is there even when the
// choice or the data fail; `read` stays false when the header itself does,
// and `provenance` then holds what was read of it.
int readsp3file(OrbitTable* orbit, const char* path, const char* satellite, Sp3Header* header = nullptr);
