// Hints at the fix when a run fails on one of the files of its command line:
// one more line on standard error, "HINT: ...", after the failure's own
// messages, which stay as they are.
#pragma once

#include <string>

#include "earth/earth_orientation_file.hpp"
#include "orbit/orbit_format.hpp"
#include "orbit/readposvekfile.hpp"

// What a file holds, as far as the start of its content tells (a compressed
// file's uncompressed content).
enum class FileKind {
  kUnknown,    // none of the kinds below, or unreadable
  kDirectory,  // not a file at all
  kNetcdf,     // a netCDF classic file (signature "CDF" and version 1, 2 or 5)
  kHdf5,       // an HDF5 file, as netCDF-4 files are (the HDF5 signature at its start)
  kOrbit,      // an orbit file of a format of orbit_formats() (OrbitFormat::starts_as, first_line)
  kEmpty,      // no content, or blank lines only: what the pos_vek reader reads as no records
  kUnreadOrbit,  // an orbit file of a format quelmar does not read (an ILRS CPF prediction, a CCSDS OEM)
  kEop,        // an Earth orientation file of a series quelmar reads (earth_orientation_series_starting)
  kArchiveChoice,  // a zip or tar archive without exactly one member to read (FileKindFound::member_fault)
};

// A file's kind, for kOrbit and kEmpty the orbit format that reads it, for
// kEop its series.
struct FileKindFound {
  FileKind kind = FileKind::kUnknown;
  const OrbitFormat* format = nullptr;
  const EarthOrientationSeries* series = nullptr;
  std::string member_fault = {};  // kArchiveChoice: what the archive holds, "Tar archive F holds 2 members ..."
};

// The kind of the file `path`, from the first few kilobytes of its content:
// a product's signature, then the orbit formats told by that start
// (orbit_format_starting), the Earth orientation series, the orbit formats
// quelmar does not read, and last
// the formats told by their reader's reading of the first line that is not
// blank (orbit_format_by_first_line).
FileKindFound file_kind(const char* path);

// Writes why the archive `found` (kArchiveChoice) is read as nothing:
// "ERROR: <member_fault>: give the file itself" on standard error.
void write_archive_choice(const FileKindFound& found);

// The hint for the file `path` given with the option `option` ("-posvek",
// "-sp3", "-eof", "-eop", "-netcdf", "-summary" or "-diffs") when the run
// failed on it: that it is a directory (but for -netcdf, which takes a product
// folder too), a file of a kind that goes with another option, or an orbit file of
// a format quelmar does not read; for -netcdf, a product whose own bytes end
// before what its header states (file_stated_size). An orbit file is pointed to its option
// only when that option's reader reads it (as --describe does, describe_one);
// otherwise the hint says what the file is and that reader's first error. A
// whole line, "HINT: ...\n"; empty when the file's kind suggests nothing.
std::string file_hint(const char* option, const char* path);

// The hint for a pos_vek orbit file `path` that could not be read for
// `fault`: a compressed stream that ends early or is damaged, or more
// records than the format allows here. A whole line; empty for other faults.
std::string posvek_fault_hint(PosvekFault fault, const char* path);

// Records `path`, given with `option`, as the file the run works on from now
// on (null: none): an exit with a status other than 0 and 3 (exit_process)
// then writes its hint to standard error, if there is one. `fault`: for a
// pos_vek orbit file whose reading failed, why.
void hint_on_failure(const char* option, const char* path, PosvekFault fault = PosvekFault::kNone);
