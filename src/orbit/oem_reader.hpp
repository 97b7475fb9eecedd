// Reader of CCSDS Orbit Ephemeris Messages (OEM), in either form: KVN text
// or XML, plain or compressed.
#pragma once

#include <string_view>

#include "orbit/oem_segments.hpp"
#include "orbit/orbit_table.hpp"

// Whether the content beginning `start` is an OEM in the KVN form: its first
// line that is not blank (after a UTF-8 byte order mark) begins with
// CCSDS_OEM_VERS.
bool starts_as_oem_kvn(std::string_view start);

// Whether it is an OEM in the XML form: after a byte order mark, white
// space, the XML declaration and comments, the root element is <oem>, or
// <ndm> with an <oem> within `start`, in any namespace.
bool starts_as_oem_xml(std::string_view start);

// Reads the state vectors of one object from the OEM `path` into the orbit
// table `orbit`: the XML form when the content is XML (its first character
// that is not blank, after a byte order mark, is '<'; read_oem_xml), the KVN
// form otherwise (read_oem_kvn);
// the file may be compressed (gzip, Unix compress, bzip2, xz) or zipped.
//
// Each segment's metadata applies to its own state vectors: CENTER_NAME must
// be EARTH, REF_FRAME an Earth-fixed or inertial frame of
// oem_reference_frame (the positions are kept in it as they are, `header`
// saying which), TIME_SYSTEM one of oem_time_system (UTC through
// current_leap_seconds(); a UTC epoch before 1972 or past the table's
// expiry refused), epochs within START_TIME ... STOP_TIME, strictly
// increasing within a segment and not decreasing from one segment of an
// object to the next; only those within USEABLE_START_TIME ...
// USEABLE_STOP_TIME (when given) are kept. Each segment is a segment of the
// table (OrbitTable::segment_starts). Each position is stored as
//   t = double(whole GPS seconds since 2000-01-01 12:00:00) + fraction of the
//       epoch's second (less TT's 0.184 s for TT; oem_gps_epoch),
//   x, y, z = the value * 1000 for km (the message's unit), as it is for m.
// Velocities, accelerations and covariances are read past.
//
// object: the OBJECT_NAME or OBJECT_ID of the object to read, or null: the
//   file must then hold one object.
// orbit: out; emptied first, then holds the kept state vectors.
// header: out; emptied first, then filled as the message is read.
// Returns 0 on success, after writing "*** SUCCESS reading OEM file. %d
// records\n" to standard output. Returns 1 after writing one "ERROR: ..."
// line naming the file (and the line, where there is one) and the fault to
// standard error: the file cannot be opened or read, is not an OEM, a
// keyword is missing, repeated or has a value the reader refuses, a line or
// element does not parse, a block is not closed, a unit is not km or m, an
// epoch cannot be converted or is out of order, a segment holds no state
// vector, or the object cannot be chosen. What was kept before the fault
// stays in the table.
int readoemfile(OrbitTable* orbit, const char* path, const char* object, OemHeader* header);
