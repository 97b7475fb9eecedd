// Reader of ILRS Consolidated Prediction Format (CPF) files, versions 1 and
// 2, plain or compressed: the predicted orbits that the laser ranging
// service distributes (CNES's for the Jason satellites among them).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "earth/reference_frame.hpp"
#include "orbit/orbit_table.hpp"

// What a CPF file's header says about the file as a whole.
struct CpfHeader {
  bool read = false;   // H1, H2 and H9 were read (the rest below is set)
  std::string target;  // the H1 target name, as written ("jason3")
  // The frame of the positions (H2 reference frame): 0, geocentric true
  // body-fixed, is kEarthFixed; 2, geocentric space-fixed mean of J2000, is
  // kEme2000 (the mean equator and equinox of J2000.0).
  ReferenceFrame frame = ReferenceFrame::kEarthFixed;
  // Who made the prediction and of what, in this order: "source" (H1
  // ephemeris source, "CNE"), "production_date" (H1, "2018-06-13T06Z"),
  // "sequence" (H1 ephemeris sequence number), "sub_daily_sequence"
  // (version 2), "target" (H1 target name), "notes" (H1, when any),
  // "ilrs_id", "sic", "norad_id" (H2), each as written.
  std::vector<std::pair<std::string, std::string>> provenance;
};

// Reads the positions of the CPF file `path` into the orbit table `orbit`.
//
// The file may be plain text or compressed (gzip, Unix compress, bzip2, xz,
// or alone in a zip archive: recognised by content). Records are lines of
// blank-separated fields, the record type first:
//   H1  "H1 CPF VERSION SOURCE YEAR MONTH DAY HOUR SEQUENCE [SUB_DAILY] TARGET
//       [NOTES]" (the sub-daily sequence number in version 2 only), the first
//       record;
//   H2  "H2 ILRS_ID SIC NORAD START(Y M D h m s) END(Y M D h m s) STEP TIV
//       TARGET_TYPE FRAME ROTATION COM [LOCATION]" (the target location in
//       version 2 only), all integers;
//   H3, H4, H5 (read past), H9 (the end of the header);
//   10  "10 DIRECTION MJD SECOND_OF_DAY LEAP_FLAG X Y Z": a position, UTC, m;
//   20 to 70 (velocities, corrections, transponder and offset records: read
//   past), 00 (comments, anywhere after H1), blank lines, and 99, the end.
// Lines after 99 are not read.
//
// Each position is stored as
//   t = double(whole GPS seconds since 2000-01-01 12:00:00 of MJD and the
//       whole second of day, UTC, through current_leap_seconds()) + the
//       fraction of the second, as the SP3 reader computes its epochs;
//   x, y, z as read (m).
// A second of day from 86400 to below 86401 is the leap second 23:59:60 of a
// day that ends with one. The leap-second flag, 0 or the value of TAI - UTC
// after a leap second, must be 0, the table's TAI - UTC at the record's
// epoch, or the TAI - UTC after a leap second at the end of the record's day
// or within the span H2 states (its start day to its end day).
//
// What is refused: a file whose first record is not H1 CPF, a version other
// than 1 and 2, a header record with too few fields or a field that is not an
// integer, a second H1 or H2, a header without H2, a reference frame other
// than 0 and 2, a rotational angle type other than 0, positions with the
// centre of mass correction applied (of the retroreflector array, not of the
// centre of mass), a target location (version 2) other than an Earth orbit;
// a data record before H9 or a header record after it; a record type of no
// kind the format defines; a position record of other than 8 fields, a
// direction flag other than 0 (common epoch), a field that does not parse, a
// second of day at or beyond 86401 (or 86400 on a day without a leap second),
// a leap-second flag the table contradicts, a UTC epoch outside the table,
// epochs that do not increase strictly; a file without its 99 record.
//
// orbit: out; emptied first, then holds the positions.
// Returns 0 on success, after writing "*** SUCCESS reading CPF file. %d
// records\n" to standard output. Returns 1 after writing one "ERROR: ..." line
// naming the file (and the line and field, where there is one) to standard
// error. What was stored before the fault stays in the table.
// header: optional out; when not null, filled as the header is read, so that
// what was read is there even when the data fail; `read` is set at H9.
int readcpffile(OrbitTable* orbit, const char* path, CpfHeader* header = nullptr);
