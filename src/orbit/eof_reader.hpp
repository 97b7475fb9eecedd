// Reader of Earth Explorer orbit files (EOF: the XML state-vector lists of
// precise and restituted orbits, e.g. AUX_POEORB, AUX_RESORB), plain,
// compressed or zipped.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "orbit/orbit_table.hpp"

// What an EOF file's Fixed_Header says about the file, each text with the
// XML white space around it removed ("" when absent).
struct EofHeader {
  std::string mission;    // Mission: "Sentinel-1A"
  std::string file_type;  // File_Type: "AUX_POEORB", "AUX_RESORB"
  // Every text of the Fixed_Header that tells what the file is and who made
  // it, in file order, as (key, text), empty texts left out: File_Name
  // ("file_name"), File_Description, Mission, File_Class, File_Type,
  // Validity_Period/Validity_Start and Validity_Stop, File_Version, and
  // Source/System, Creator, Creator_Version and Creation_Date, each key the
  // element's name in lower case. A text is kept to its first 128 bytes.
  std::vector<std::pair<std::string, std::string>> provenance;
};

// Reads the orbit state vectors of the EOF file `path` into the orbit table
// `orbit`.
//
// The file may be plain XML, compressed (gzip, Unix compress, bzip2, xz) or
// a zip archive of one .EOF member, recognised by content (see
// ArchiveBlockReader), or a tar archive (plain or compressed: .TGZ,
// .tar.gz) of one .EOF member. The root element is <Earth_Explorer_File> or
// <Earth_Observation_File>, its header <Earth_Explorer_Header> or
// <Earth_Observation_Header>; elements are known by their local names, in
// no namespace, a default one or a prefix's. The header's
// Variable_Header/Ref_Frame must be EARTH_FIXED. The
// records are the <OSV> elements of Data_Block/List_of_OSVs, whose count
// attribute must be their number. Of each record the reader takes:
//   TAI  "TAI=yyyy-mm-ddThh:mm:ss.ffffff": the epoch, GPS = TAI - 19 s;
//   UTC  "UTC=...": when TAI is there too, it must be TAI minus TAI - UTC
//        from current_leap_seconds() (23:59:60 is the inserted second);
//        when it is alone, the epoch is converted through the table;
//        a UTC epoch before 1972 or past the table's expiry is refused;
//   X, Y, Z  the Earth-fixed position, each with unit="m".
// Other elements (UT1, velocities, Absolute_Orbit, Quality, the rest of the
// header) are read past. Each position is stored as
//   t = double(whole GPS seconds since 2000-01-01 12:00:00) + fraction of the
//       epoch's second (the pos_vek reader's operation),
//   x, y, z = the values as written (metres).
// The file must have no document type declaration (EOF files have none):
// one is refused, so that no entity is ever defined, let alone expanded or
// fetched.
//
// orbit: out; emptied first, then holds the records.
// Returns 0 on success, after writing "*** SUCCESS reading EOF file. %d
// records\n" to standard output. Returns 1 after writing one "ERROR: ..."
// line naming the file (and the record and line, where there are) to
// standard error when the file cannot be opened or read, a zip archive does
// not hold exactly one member to read (a tar archive likewise), the XML does not parse, the root or
// the frame is not the above, List_of_OSVs is missing, repeated, has no or a
// wrong count, a record lacks or repeats a field, a field does not parse, a
// unit is not m, UTC and TAI disagree, an epoch cannot be converted, or the
// epochs do not increase strictly. What was stored before the fault stays in
// the table.
// header: optional out; when not null, emptied first, then given the texts
// as the parser passes them, so that those before a fault are there too.
int readeoffile(OrbitTable* orbit, const char* path, EofHeader* header = nullptr);
