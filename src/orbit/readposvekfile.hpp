// Reader of pos_vek orbit files.
#pragma once

#include <cstdint>

#include "orbit/orbit_table.hpp"
#include "orbit/posvek_record.hpp"

// Most records a pos_vek orbit file may hold (a day at 3 s spacing fits).
inline constexpr std::int32_t kPosvekMaxRecords = 30000;

// Why a pos_vek orbit file could not be read.
enum class PosvekFault {
  kNone,            // it was read
  kOpen,            // it cannot be opened, or is a directory
  kRead,            // its content cannot be read: a damaged or cut-short compressed stream, a read error
  kTooManyRecords,  // it holds more records than allowed
  kInvalidRecord,   // a line is not a record
  kOrder,           // its epochs do not increase strictly
};

// Reads the pos_vek orbit file `path` into the orbit table `orbit`.
//
// Each non-blank line is one record of seven white-space separated fields:
// two words (ignored), the whole GPS seconds since 2000-01-01 12:00:00 (a
// 32-bit integer), the fraction of the second, and X, Y, Z in kilometres; any
// further fields are ignored. Record r is stored as
//   t[r] = seconds + fraction;  x[r], y[r], z[r] = km * 1000 (metres).
// A file compressed with gzip, Unix compress (.Z), bzip2 or xz, or a zip
// archive of one file, is read as its uncompressed text (told by its content,
// not its name).
//
// orbit: out; emptied first, then holds the file's records.
// maxrecords: the most records the file may hold (kPosvekMaxRecords for the tool);
// the table reserves room for that many, which costs address space only.
// Returns 0 on success, after writing "*** SUCCESS reading pos-vek file. %d
// records\n" to standard output. Returns 1 after writing one "ERROR: ..." line
// to standard error when the file cannot be opened or read (for a file
// compressed other than with gzip, or zipped, "ERROR: Read error in file F:
// <libarchive's reason>"), holds more than
// `maxrecords` records, holds a line that is not a record, or its epochs do
// not increase strictly; records stored before the fault stay in the table.
// fault: optional out; when not null, set to why the file could not be read
// (kNone on success).
int readposvekfile(OrbitTable* orbit, const char* path, std::int32_t maxrecords, PosvekFault* fault = nullptr);

// What the pos_vek reader makes of the file `path`'s first line that is not
// blank, read as readposvekfile reads it (the same decompression and line
// ends, the whole line however long): PosvekLine::kRecord or kInvalid, or
// kBlank when the file has no such line (empty, or blank lines only: a
// pos_vek file of no records). kInvalid too when it cannot be opened or read.
// Writes nothing.
PosvekLine first_posvek_line(const char* path);
