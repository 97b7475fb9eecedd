// The command line of quelmar: its options as one table, and the scan that
// reads them.
#pragma once

#include <cstdint>

// What the command line asked for. A path is null when its option was not
// given (or was the last word, without its value).
struct CommandLine {
  const char* posvek = nullptr;   // "-posvek FILE": the pos_vek orbit file
  const char* sp3 = nullptr;      // "-sp3 FILE": the orbit as an SP3 file, in place of -posvek
  const char* sat = nullptr;      // "-sat ID": the satellite of the SP3 file to read
  const char* netcdf = nullptr;   // "-netcdf FILE": the altimetry product
  const char* summary = nullptr;  // "-summary FILE": where to write the run summary
  bool help = false;              // no arguments at all, or "-h", "-H" or "-help"
};

// Scans the `argc` words of `argv` (argv[0], the program name, excluded).
//
// Words are read from the left. A help word ("-h", "-H", "-help") ends the
// scan with `help` set, whatever follows. An option word takes the next word
// as its value, however that is spelled, and the scan goes on after it; the
// value of "-posvek" is also examined as a word itself, so an orbit file
// named "-netcdf" acts as that option too. A later value of an option
// replaces an earlier one. An option that is the last word ends the scan
// without a value. Any other word is skipped.
CommandLine scan_command_line(std::int32_t argc, const char* const argv[]);

// Writes the usage text, followed by one more line end, to standard output.
void usage();
