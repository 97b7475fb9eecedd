// Reader of pos_vek orbit files.
#pragma once

#include <cstdint>

// Reads the pos_vek orbit file `path` into the orbit table.
//
// Each non-blank line is one record of seven white-space separated fields:
// two words (ignored), the whole GPS seconds since 2000-01-01 12:00:00 (a
// 32-bit integer), the fraction of the second, and X, Y, Z in kilometres; any
// further fields are ignored. Record r is stored as
//   torb[r] = seconds + fraction;  Xorb[r], Yorb[r], Zorb[r] = km * 1000 (metres).
// A gzip-compressed file is read as its uncompressed text.
//
// torb, Xorb, Yorb, Zorb: caller-owned arrays with room for `maxrecords` values.
// count: out; the number of records, written only on success.
// maxrecords: the most records the file may hold.
// Returns 0 on success, after writing "*** SUCCESS reading pos-vek file. %d
// records\n" to standard output. Returns 1 after writing one "ERROR: ..." line
// to standard error when the file cannot be opened or read, holds more than
// `maxrecords` records, holds a line that is not a record, or its epochs do
// not increase strictly; records stored before the fault stay in the arrays.
int readposvekfile(double torb[], double Xorb[], double Yorb[], double Zorb[], std::int32_t* count,
                   const char* path, std::int32_t maxrecords);
