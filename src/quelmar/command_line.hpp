// The command line of quelmar: its options as one table, the scan that
// reads them, and the help texts drawn from that table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "orbit/orbit_format.hpp"

// What the command line asked for. A path is null when its option was not
// given (or was the last word, without its value).
struct CommandLine {
  // What the run is to do.
  enum class Request {
    kRun,      // compare the product with the orbit
    kUsage,    // no arguments at all, or "-h", "-H" or "-help": the usage text
    kHelp,     // "--help": the complete help
    kVersion,  // "--version": "quelmar VERSION"
    kDescribe, // "--describe FILE...": describe the files (describe_files)
    kBatch,    // "--batch LIST": the runs listed in LIST (batch.hpp)
    kFormats,  // "--formats": the orbit formats, one line of JSON each (format_list.hpp)
    kCompare,  // "--compare SOURCE SOURCE...": compare the sources with the first (compare_run.hpp)
  };

  // The orbit files by format, in the order of orbit_formats() ("-posvek
  // FILE", "-sp3 FILE", "-eof FILE": OrbitFormat::option).
  std::array<const char*, kOrbitFormatCount> orbit{};
  const char* netcdf = nullptr;   // "-netcdf FILE": the altimetry product
  const char* summary = nullptr;  // "-summary FILE": where to write the run summary
  const char* sat = nullptr;      // "-sat ID": the satellite of a multi-satellite SP3 file
  const char* doris_time = nullptr;  // "-doris-time SCALE": the time scale of a CNES orbit bulletin, as given
  const char* diffs = nullptr;    // "-diffs FILE": where to write the per-epoch differences
  const char* threads = nullptr;  // "-threads N": the number of worker threads, as given
  const char* layout = nullptr;   // "-layout NAME": the product layout, as given
  const char* rate = nullptr;     // "-rate HZ": the rate of the product's positions, as given
  const char* ellipsoid = nullptr;  // "-ellipsoid NAME|A,INVF": the product's reference ellipsoid, as given
  const char* batch = nullptr;    // "--batch LIST": the list of runs, as given ("-": standard input)
  bool any_satellite = false;     // "-any-satellite": compare whatever satellites the product and orbit name
  Request request = Request::kRun;
  // --compare: its sources, every word that is neither an option nor an
  // option's value, in order (the first the reference).
  std::vector<const char*> sources;
  const char* step = nullptr;     // --compare "-step S": compare on a grid of S seconds, as given
  const char* frame = nullptr;    // --compare "-frame NAME": the frame's velocity, as given
  const char* helmert = nullptr;  // --compare "-helmert N": the Helmert parameters, as given
  // --compare: the first option given that names one input (an orbit
  // option, -netcdf), which the mode does not take; null when none was.
  const char* misplaced = nullptr;
  // The words after "--describe", every one a file to describe.
  std::vector<const char*> describe_files;
  // Warnings about words the scan ignored, each a whole line with its line
  // end ("WARNING: ...\n"), in the order of the words; for standard error.
  std::vector<std::string> warnings;
};

// Scans the `argc` words of `argv` (argv[0], the program name, excluded).
//
// Words are read from the left. An option may also be spelled with two
// dashes ("--posvek" for "-posvek"), unless that spelling is an option of
// its own ("--help", "--version"). A request word ("-h", "-H", "-help",
// "--help", "--version", "--describe", "--batch") ends the scan with
// `request` set, whatever follows; the words after "--describe" are its
// files, and the value of "--batch" (the next word, if there is one) goes
// to `batch`.
// A flag option ("-any-satellite") sets its flag and takes no value.
// An option word takes the next word as its value, however that is spelled,
// and the scan goes on after it; the value of "-posvek" (the first orbit
// format's option) is also examined as a word itself, so an orbit file
// named "-netcdf" acts as that option too. A
// later value of an option replaces an earlier one. An option that is the
// last word ends the scan without a value, with the warning "WARNING: Option
// -X without a value ignored". Any other word is skipped; one that begins
// with '-' gets the warning "WARNING: Unknown option -X ignored", followed
// by " (did you mean -Y?)" when one option's spelling is close to it
// (nearest_word.hpp).
//
// A line with the word "--compare" (or "-compare") anywhere is scanned as a
// comparison of sources: the same options (and -step, -frame and -helmert,
// which only this mode knows), before or after the sources; every word that
// is neither an option nor an option's value is a source; a request word
// other than "--compare" still ends the scan with its request; an orbit
// option or -netcdf sets `misplaced` (its value then counts as a source).
CommandLine scan_command_line(std::int32_t argc, const char* const argv[]);

// Most threads "-threads" accepts: far beyond the processors of any machine
// the tool runs on, and a bound on the memory of the slices in flight.
inline constexpr int kMaxThreads = 1024;

// The number of threads the "-threads" value `text` asks for: a decimal
// whole number from 1 to kMaxThreads, nothing else (no sign, blank or
// suffix). Returns 0 for any other text.
int thread_count(const char* text);

// Writes the usage text, followed by one more line end, and then the list of
// the options the usage text does not know with a pointer to --help, to
// standard output.
void usage();

// Writes the complete help (synopsis, every option, the exit statuses, the
// manual) to standard output.
void help();

// Writes "quelmar VERSION" and a line end to standard output.
void version();
