// Reader of the DORIS orbit files with an ESA PDS header: the Envisat DORIS
// orbits (DOR_VOR_AX, DOR_POR_AX) and the CNES orbit bulletins of Jason-2
// and SARAL (JA2_POR_AX, SRL_POR_AX, ...), plain or compressed.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orbit/orbit_table.hpp"
#include "time/time_system.hpp"

// What a DORIS file's header says about the file.
struct DorisHeader {
  bool read = false;          // the header was read whole (the rest below is set)
  std::string satellite;      // the product's satellite, as the table of satellites names it ("Envisat")
  std::string product_type;   // the first 10 characters of PRODUCT ("DOR_VOR_AX")
  // PRODUCT, PROC_STAGE, PROC_CENTER, PROC_TIME, SOFTWARE_VER,
  // ACQUISITION_STATION and SPH_DESCRIPTOR as the file writes them (quotes
  // and the blanks around them removed), in file order; a field whose value is
  // blank is left out. Filled as the header is read.
  std::vector<std::pair<std::string, std::string>> provenance;
  // The file was refused only for want of `time_scale` (a CNES bulletin).
  bool time_scale_missing = false;
};

// The time scale `text` names for the epochs of a file that does not state
// its own (-doris-time): "utc" or "tai". Returns false, `system` untouched,
// for any other text.
bool parse_doris_time_scale(std::string_view text, TimeSystem* system);

// Reads the orbit records of the DORIS file `path` into the orbit table
// `orbit`.
//
// The file may be plain text or compressed (gzip, Unix compress, bzip2, xz:
// recognised by content). It begins with the PDS header, lines of KEY=value
// (pds_header.hpp) and of blanks: the MPH, whose first field is PRODUCT
// (its first 10 characters, the product type, choose the row of
// doris_product.hpp: satellite, record kind, class) and whose NUM_DSD gives
// the number of data set descriptors; the SPH; the descriptors, each from
// DS_NAME on, with NUM_DSR (records), DSR_SIZE (bytes a record, its line
// end included) and DS_SIZE, which must be NUM_DSR x DSR_SIZE. Then come the
// data sets' records, one a line, in the descriptors' order, NUM_DSR of
// each, every one DSR_SIZE - 1 characters long; the last data set holds
// the orbit (a CNES bulletin's first one, ENTETES, one line about the
// bulletin, is read past). Blank lines after the last record are read past.
// The records (doris_record.hpp):
//   Envisat: the UTC date and time, UT1 - UTC, the orbit number, X Y Z (m),
//     the velocities (m/s) and a quality flag;
//   CNES bulletin: the day since 1950-01-01 and the second of the day, X Y Z
//     (m) and the velocities (m/s); the file does not state the time scale,
//     which `time_scale` must then give.
// time_scale: "utc" or "tai" (parse_doris_time_scale), or null. Required for
//   a CNES bulletin; with an Envisat orbit, whose epochs are UTC, only
//   "utc" may be given.
// Each record is stored as
//   t = double(whole GPS seconds since 2000-01-01 12:00:00) + fraction of the
//       epoch's second (gps_seconds_of, UTC through current_leap_seconds()),
//   x, y, z = the values as written (metres).
// The velocities are checked to be numbers and not read.
//
// orbit: out; emptied first, then holds the records.
// Returns 0 on success, after writing "*** SUCCESS reading DORIS file. %d
// records\n" to standard output. Returns 1 after writing one "ERROR: ..."
// line naming the file (and the line, and the field, where there are) to
// standard error when the file cannot be opened or read, is empty, is not
// of a product type of the table, a header line or value does not parse, a
// header field is missing, NUM_DSD or DS_SIZE disagrees, the time scale is
// missing, unknown or contradicts the file, a record has another length or
// a field of it does not parse, an epoch cannot be converted (second 60
// outside a leap second, a UTC epoch outside the leap-second table), the
// epochs do not increase strictly, the file ends before NUM_DSR records or
// holds more lines than the data sets' records. What was stored before the
// fault stays in the table.
// header: optional out; when not null, emptied first, then filled as the
// header is read, so that what came before a fault is there too.
int readdorisfile(OrbitTable* orbit, const char* path, const char* time_scale, DorisHeader* header = nullptr);
