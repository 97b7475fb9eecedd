// The soundness of a netCDF classic header (CDF-1 "classic" and CDF-2
// "64-bit offset"), checked on the file's bytes before the netCDF library
// parses them: a damaged header can crash the library's own parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Checks the header of the netCDF classic file whose whole content is the
// `size` bytes at `file` (`size` is the file's size; `file` may be null when
// `size` is 0). Only the header is parsed, and every field is checked
// before it is used, so any bytes at all are safe to give.
//
// Returns nothing when the header is sound:
//   - the signature "CDF" and version byte 1 or 2; the number of records
//     stated (a streaming file's 0xFFFFFFFF the netCDF library would take
//     for four billion records) and non-negative;
//   - the dimension, attribute and variable lists tagged as the format
//     allows (an absent list with a count of 0), every count and length
//     non-negative and within the bytes left in the file;
//   - names of 1 to 256 bytes without a NUL byte, unique in their list;
//   - types 1 (byte) to 6 (double) only;
//   - at most one record dimension (length 0), used by a variable only as
//     its first dimension; dimension ids within the dimension list; at most
//     1024 dimensions per variable;
//   - for every variable: the product of its dimension lengths times its
//     type's size (for a record variable, of one record) fits in a file
//     offset (63 bits), and in the format's 2^31 - 4 (CDF-1) or 2^32 - 4
//     (CDF-2) bytes but for the last variable (record or, in a file
//     without records, non-record); its stored size (vsize) not smaller
//     than that (or 0xFFFFFFFF, "too large to state");
//   - the data in the variables' order, first the non-record variables',
//     then within each record the record variables', each beginning at or
//     after the end of the one before (padded to 4 bytes), the first after
//     the header; each non-record variable's data, and each record
//     variable's data in every one of the stated records, ending within
//     the file (the records of a single record variable follow each other
//     unpadded, others are the sum of the padded slabs).
// These are the rules the netCDF library itself relies on when it reads the
// header and the data.
// Otherwise returns one line of plain English (no line break, no trailing
// period) describing the first fault met in file order, naming the item
// by its name once that is read and by its 0-based id before:
//   "variable lat_20hz: data (offset 123456, 80000 bytes) runs past the end of the file (3000000 bytes)"
//   "dimension 3 (time): length 0 for a non-record dimension (dimension 0 is the record dimension)"
//   "variable 2: unknown type 0"
// A file of another version ("CDF" and 5: "CDF-5 is not read") or without
// the signature is a fault too. Bytes of a name outside printable ASCII
// (below 0x20, 0x7F) appear as \xNN.
//
// `stated_bytes`, when not null, gets the bytes the header shows the file
// must hold at least, as far as it was read: the end of the header, and of
// every variable's data in every stated record; for a header the file ends
// in, the end of the field it ends in. More than `size`: a file cut short.
std::optional<std::string> classic_header_fault(const unsigned char* file, std::size_t size,
                                                std::uint64_t* stated_bytes = nullptr);

// classic_header_fault() of the content of the file `path`, mapped into
// memory for the check. Returns nothing, as for a sound header, when the
// file cannot be opened, examined or mapped: whoever opens it next (the
// netCDF library) then describes that fault.
// `stated_bytes` as above (0 when the file cannot be examined).
std::optional<std::string> classic_file_fault(const char* path, std::uint64_t* stated_bytes = nullptr);
