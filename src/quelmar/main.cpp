// quelmar: compares an altimetry product's positions with a precise orbit.
//
// Scans the command line, opens the summary file if one is asked for, reads
// the orbit file into the orbit table, runs the product step, writes the
// summary, and turns the outcome into the exit status.
#include <cstdio>

#include "io/process_exit.hpp"
#include "orbit/orbit_table.hpp"
#include "orbit/readposvekfile.hpp"
#include "orbit/sp3_reader.hpp"
#include "quelmar/command_line.hpp"
#include "report/interpPosVekToncfile.hpp"
#include "report/run_summary.hpp"
#include "report/summary_file.hpp"
#include "report/summary_json.hpp"

int main(int argc, char* argv[]) {
  const CommandLine options = scan_command_line(argc, argv);
  if (options.help) {
    usage();
    exit_process(kExitSuccess);
  }
  if (options.posvek != nullptr && options.sp3 != nullptr) {
    std::fputs("ERROR: Give the orbit either with -posvek or with -sp3, not both\n", stderr);
    exit_process(kExitFailure);
  }
  if (options.posvek == nullptr && options.sp3 == nullptr) {
    std::fputs("-posvek option is required.\n", stdout);
    exit_process(kExitFailure);
  }
  if (options.sat != nullptr && options.sp3 == nullptr) {
    std::fputs("ERROR: -sat chooses the satellite of an -sp3 orbit file; a pos_vek file holds one\n", stderr);
    exit_process(kExitFailure);
  }
  const char* const orbit_file = options.posvek != nullptr ? options.posvek : options.sp3;
  if (options.netcdf == nullptr) {
    std::fputs("-netcdf option is required.\n", stdout);
    exit_process(kExitFailure);
  }
  std::FILE* summary_file =
      options.summary != nullptr ? open_summary(options.summary, orbit_file, options.netcdf) : nullptr;

  OrbitTable orbit;
  const int read = options.sp3 != nullptr ? readsp3file(&orbit, options.sp3, options.sat)
                                          : readposvekfile(&orbit, options.posvek, kPosvekMaxRecords);
  if (read == 1) {
    std::fprintf(stderr, "ERROR: Could not read file %s\n", orbit_file);
    exit_process(kExitFailure);
  }
  RunSummary summary;
  if (interpPosVekToncfile(options.netcdf, orbit, summary_file != nullptr ? &summary : nullptr) == 1) {
    std::fprintf(stderr, "ERROR: Could not interpolate orbit file to times on netCDF file %s\n", options.netcdf);
    exit_process(kExitFailure);
  }
  // After the report's final line, which has reached standard output.
  if (summary_file != nullptr) {
    write_summary(summary_file, summary_json(summary, orbit_file, options.netcdf), options.summary);
  }
  exit_process(kExitSuccess);
}
