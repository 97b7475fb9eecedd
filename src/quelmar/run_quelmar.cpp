#include "quelmar/run_quelmar.hpp"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "io/available_cpus.hpp"
#include "io/process_exit.hpp"
#include "numerics/reference_ellipsoid.hpp"
#include "orbit/doris_reader.hpp"
#include "orbit/orbit_class.hpp"
#include "orbit/orbit_format.hpp"
#include "orbit/orbit_table.hpp"
#include "orbit/satellites.hpp"
#include "product/ncerr.hpp"
#include "product/product_folder.hpp"
#include "product/product_layout.hpp"
#include "quelmar/batch.hpp"
#include "quelmar/command_line.hpp"
#include "quelmar/compare_run.hpp"
#include "quelmar/describe.hpp"
#include "quelmar/format_list.hpp"
#include "quelmar/earth_fixed_run.hpp"
#include "quelmar/input_hints.hpp"
#include "quelmar/testing_variables.hpp"
#include "report/diffs_file.hpp"
#include "report/interpPosVekToncfile.hpp"
#include "report/run_summary.hpp"
#include "report/summary_file.hpp"
#include "report/summary_json.hpp"

ComparisonSettings checked_settings(const CommandLine& options) {
  ComparisonSettings settings;
  settings.threads = available_cpus();
  if (options.threads != nullptr) {
    settings.threads = thread_count(options.threads);
    if (settings.threads == 0) {
      std::fprintf(stderr, "ERROR: -threads takes a whole number of threads from 1 to %d, not \"%s\"\n", kMaxThreads,
                   options.threads);
      exit_process(kExitFailure);
    }
  }
  settings.slice_epochs = slice_epochs_for_testing();
  settings.product.header_bound = header_bound_for_testing();
  if (options.layout != nullptr) {
    settings.product.layout = find_product_layout(options.layout);
    if (settings.product.layout == nullptr) {
      std::fprintf(stderr, "ERROR: -layout takes one of %s, not \"%s\"\n", product_layout_names(", ").c_str(),
                   options.layout);
      exit_process(kExitFailure);
    }
  }
  if (options.rate != nullptr) {
    settings.product.rate_hz = product_rate(options.rate);
    if (settings.product.rate_hz == 0) {
      std::fprintf(stderr, "ERROR: -rate takes %d or %d (Hz), not \"%s\"\n", kRate1Hz, kRate20Hz, options.rate);
      exit_process(kExitFailure);
    }
  }
  if (options.ellipsoid != nullptr) {
    settings.product.ellipsoid = parse_ellipsoid(options.ellipsoid);
    if (!settings.product.ellipsoid) {
      std::fprintf(stderr,
                   "ERROR: -ellipsoid takes one of %s, or A,INVF (the semi-major axis in m above 0 and the "
                   "inverse flattening, 0 for a sphere or above 1), not \"%s\"\n",
                   named_ellipsoid_names().c_str(), options.ellipsoid);
      exit_process(kExitFailure);
    }
  }
  return settings;
}

int run_quelmar(int argc, const char* const argv[]) {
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
    case CommandLine::Request::kDescribe:
      return describe_files(options.describe_files);
    case CommandLine::Request::kBatch:
      return run_batch(argc, argv);
    case CommandLine::Request::kFormats:
      list_orbit_formats();
      exit_process(kExitSuccess);
    case CommandLine::Request::kCompare:
      return run_compare(options, argc, argv);
  }
  ComparisonSettings settings = checked_settings(options);
  // At most one orbit option; the message names the first two given, in
  // the order of the formats.
  const std::span<const OrbitFormat> formats = orbit_formats();
  const OrbitFormat* given[2] = {};
  const char* orbit_file = nullptr;
  int orbits_given = 0;
  for (std::size_t i = 0; i < formats.size(); ++i) {
    if (options.orbit[i] == nullptr) continue;
    if (orbits_given < 2) given[orbits_given++] = &formats[i];
    if (orbit_file == nullptr) orbit_file = options.orbit[i];
  }
  if (orbits_given == 2) {
    std::fprintf(stderr, "ERROR: Give the orbit either with %s or with %s, not both\n", given[0]->option,
                 given[1]->option);
    exit_process(kExitFailure);
  }
  if (orbits_given == 0) {
    std::vector<std::string> ways;
    for (const OrbitFormat& format : formats) ways.push_back(std::string(format.option) + " FILE (" + format.long_name + ")");
    std::printf("%s option is required.\n", formats.front().option);
    std::fprintf(stderr, "HINT: Give the orbit with %s; quelmar --help describes every option\n",
                 listed(ways, " or ").c_str());
    exit_process(kExitFailure);
  }
  const OrbitFormat& format = *given[0];
  if (options.sat != nullptr && !format.several_satellites) {
    const char* several = "";
    for (const OrbitFormat& f : formats) {
      if (f.several_satellites && *several == '\0') several = f.option;
    }
    std::fprintf(stderr, "ERROR: -sat chooses the satellite of an %s orbit file; %s file holds one\n", several,
                 format.a_name);
    exit_process(kExitFailure);
  }
  // -doris-time names the time scale of a -doris file's epochs, and no other's.
  if (options.doris_time != nullptr) {
    TimeSystem scale;
    if (std::strcmp(format.option, "-doris") != 0) {
      std::fprintf(stderr, "ERROR: -doris-time gives the time scale of a -doris orbit file, not of %s file\n",
                   format.a_name);
      exit_process(kExitFailure);
    }
    if (!parse_doris_time_scale(options.doris_time, &scale)) {
      std::fprintf(stderr, "ERROR: -doris-time takes utc or tai, not \"%s\"\n", options.doris_time);
      exit_process(kExitFailure);
    }
  }
  if (options.netcdf == nullptr) {
    std::fputs("-netcdf option is required.\n", stdout);
    exit_process(kExitFailure);
  }
  hint_on_failure("-summary", options.summary);
  SummaryFile summary_file(
      options.summary != nullptr ? open_summary(options.summary, orbit_file, options.netcdf) : nullptr);
  std::optional<DiffsFile> diffs;
  if (options.diffs != nullptr) {
    std::string command_line = argv[0];
    for (int i = 1; i < argc; ++i) command_line.append(" ").append(argv[i]);
    hint_on_failure("-diffs", options.diffs);
    diffs.emplace(options.diffs, orbit_file, options.netcdf, command_line);
  }

  OrbitTable orbit;
  hint_on_failure(format.option, orbit_file);
  OrbitFacts facts;
  if (format.read(&orbit, orbit_file, OrbitRequest{options.sat, options.doris_time}, &facts) != 0) {
    hint_on_failure(format.option, orbit_file, facts.fault);
    std::fprintf(stderr, "ERROR: Could not read file %s\n", orbit_file);
    exit_process(kExitFailure);
  }
  make_orbit_earth_fixed(&orbit, facts.frame, orbit_file, options.eop, settings.threads);
  // What the summary and the -diffs file say of the orbit.
  const OrbitDescription orbit_description{format.json_name, orbit_class_name(orbit_class_of(format, facts)),
                                           facts.provenance};
  if (diffs) diffs->describe_orbit(orbit_description);
  // The satellite the orbit names: the chosen one (-sat), or the first the
  // file names (an SP3 file's only one, an EOF file's Mission, a CPF file's
  // target); a pos_vek file names none.
  settings.satellite.orbit_file = orbit_file;
  settings.satellite.any_satellite = options.any_satellite;
  if (format.identity_of != nullptr) {
    settings.satellite.orbit = format.identity_of(options.sat != nullptr      ? options.sat
                                                  : facts.satellites.empty() ? std::string()
                                                                             : facts.satellites.front());
  }
  // A product folder is read through its measurement file, which every
  // message then names.
  hint_on_failure("-netcdf", options.netcdf);
  std::string product_file;
  std::string folder_fault;
  if (!product_measurement_file(options.netcdf, &product_file, &folder_fault)) {
    std::fprintf(stderr, "ERROR: %s\n", folder_fault.c_str());
    product_unreadable(options.netcdf);
  }
  RunSummary summary;
  // The -diffs file takes its estimates from the summary's.
  const bool keep_summary = summary_file != nullptr || diffs.has_value();
  settings.signatures = summary_file != nullptr;
  const int outcome = interpPosVekToncfile(product_file.c_str(), orbit, keep_summary ? &summary : nullptr, settings,
                                           diffs ? &*diffs : nullptr);
  if (outcome == kExitFailure) {
    std::fprintf(stderr, "ERROR: Could not interpolate orbit file to times on netCDF file %s\n", options.netcdf);
    exit_process(kExitFailure);
  }
  // After the report's final line, which has reached standard output.
  hint_on_failure("-diffs", options.diffs);
  if (diffs) diffs->finish(summary.estimates);
  if (summary_file != nullptr) {
    summary.orbit = orbit_description;
    write_summary(summary_file.release(), summary_json(summary, orbit_file, options.netcdf), options.summary);
  }
  // A run that compared nothing, or whose differences no orbit error
  // explains, ends with a status of its own, after its summary and -diffs
  // file are written: its RMS is no result.
  return outcome;
}
