// The XML form of CCSDS Orbit Ephemeris Messages (NDM/XML): the XML front
// end of the OEM reader.
#pragma once

#include "orbit/oem_segments.hpp"

// Reads the XML message `path` (plain or compressed, ArchiveBlockReader)
// into `assembler` through expat: the root <oem version="..."> (in any
// namespace, or none), or an <ndm> root holding one <oem>; its
// header/COMMENT and header fields; body/segment elements, each of
// metadata (COMMENT and the keywords as elements) and data (COMMENT,
// stateVector with EPOCH, X, Y, Z, each position with an optional units
// attribute, "km" when absent; velocities, accelerations and
// covarianceMatrix read past). Elements the reader does not know are read
// past. A document type declaration is refused, so that no entity is ever
// defined. Returns 0 when the assembler has finished the message, 1 after
// one "ERROR: ..." line (the file, the line and the fault).
int read_oem_xml(const char* path, OemAssembler* assembler);
