// quelmar: compares an altimetry product's positions with a precise orbit.
//
// Scans the command line, opens the summary file if one is asked for, reads
// the orbit file into the orbit table, runs the product step, writes the
// summary, and turns the outcome into the exit status.
#include <cstdio>
#include <string>

#include "io/process_exit.hpp"
#include "orbit/orbit_table.hpp"
#include "orbit/readposvekfile.hpp"
#include "quelmar/command_line.hpp"
#include "report/interpPosVekToncfile.hpp"
#include "report/run_summary.hpp"
#include "report/summary_file.hpp"
#include "report/summary_json.hpp"

int main(int argc, char* argv[]) {
  const CommandLine options = scan_command_line(argc, argv);
  for (const std::string& warning : options.warnings) std::fputs(warning.c_str(), stderr);
  switch (options.request) {
    case CommandLine::Request::kRun:
      break;
    case CommandLine::Request::kUsage:
      usage();
      exit_process(kExitSuccess);
    case CommandLine::Request::kHelp:
      help();
      exit_process(kExitSuccess);
    case CommandLine::Request::kVersion:
      version();
      exit_process(kExitSuccess);
  }
  if (options.posvek == nullptr) {
    std::fputs("-posvek option is required.\n", stdout);
    exit_process(kExitFailure);
  }
  if (options.netcdf == nullptr) {
    std::fputs("-netcdf option is required.\n", stdout);
    exit_process(kExitFailure);
  }
  std::FILE* summary_file =
      options.summary != nullptr ? open_summary(options.summary, options.posvek, options.netcdf) : nullptr;

  OrbitTable orbit;
  if (readposvekfile(&orbit, options.posvek, kPosvekMaxRecords) == 1) {
    std::fprintf(stderr, "ERROR: Could not read file %s\n", options.posvek);
    exit_process(kExitFailure);
  }
  RunSummary summary;
  if (interpPosVekToncfile(options.netcdf, orbit, summary_file != nullptr ? &summary : nullptr) == 1) {
    std::fprintf(stderr, "ERROR: Could not interpolate orbit file to times on netCDF file %s\n", options.netcdf);
    exit_process(kExitFailure);
  }
  // After the report's final line, which has reached standard output.
  if (summary_file != nullptr) {
    write_summary(summary_file, summary_json(summary, options.posvek, options.netcdf), options.summary);
  }
  exit_process(kExitSuccess);
}
