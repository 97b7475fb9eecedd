// The KVN (keyword = value notation) form of CCSDS Orbit Ephemeris Messages:
// the text front end of the OEM reader.
#pragma once

#include "orbit/oem_segments.hpp"

// Reads the KVN message `path` (plain or compressed, ArchiveLineReader) into
// `assembler`, line by line: the header (CCSDS_OEM_VERS first, then its
// keywords and COMMENT lines), then segments of "META_START" ... "META_STOP"
// metadata, COMMENT lines, ephemeris data lines "epoch X Y Z [X_DOT Y_DOT
// Z_DOT [X_DDOT Y_DDOT Z_DDOT]]" (km, km/s; each number may be followed by
// its unit in brackets, "[km]") and COVARIANCE_START ... COVARIANCE_STOP
// blocks, which are read past. Blank lines are read past anywhere; a line may
// end in CR LF; the text may begin with a UTF-8 byte order mark. Returns 0 when the assembler has finished the message, 1
// after one "ERROR: ..." line (the file, the line and the fault).
int read_oem_kvn(const char* path, OemAssembler* assembler);
