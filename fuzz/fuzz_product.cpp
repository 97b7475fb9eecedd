// Fuzz target: the product reader and the comparison report on products
// whose structure the fuzzer chooses (product_plan.hpp), written through the
// netCDF library to a scratch file and run against a small fixed orbit.
//
// The reader ends the process on every fault; the fuzz build's exit_process
// throws ProcessExit instead (process_exit_throw.hpp), so one process tries
// input after input.
//
// Invariants: the step returns 0 or ends with status 2 (status 1 only from
// a conversion that does not converge, on an ellipsoid outside real use);
// it returns 0 only for a netCDF-4 file with the groups, dimension,
// variables and attributes in their places;
// status 2 comes before any report line; a report consists of known warning
// lines and rows, with increasing epoch indices, and ends with the RMS line;
// no row and no RMS holds a NaN (a NaN compares false against every
// tolerance, so it would pass every check unwarned); an infinite RMS comes
// with altitude warnings; the run summary, asked for on every other input,
// counts what the report shows and accounts for every epoch.
#include <fcntl.h>
#include <netcdf.h>
#include <unistd.h>
#include <sanitizer/lsan_interface.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "byte_stream.hpp"
#include "harness.hpp"
#include "io/process_exit.hpp"
#include "io/stdout_buffer.hpp"
#include "orbit/orbit_table.hpp"
#include "orbit/readposvekfile.hpp"
#include "process_exit_throw.hpp"
#include "product_plan.hpp"
#include "report/interpPosVekToncfile.hpp"
#include "report/run_summary.hpp"

namespace {

// The fixed orbits, chosen by ProductPlan::orbit.
OrbitTable orbits[kOrbitChoices];

// 0: a J2 orbit slice of 41 records at 10 s, the generator's (fixed_orbit.pos);
// 1: the product tests' straight line, 40 records at 10 s;
// 2: no records; 3: the first 7 records of 0 (too few to interpolate);
// 4: orbit 0 without records 15 to 24 (a hole of 110 s).
void make_orbits() {
  FILE* saved = stdout;
  stdout = std::fopen("/dev/null", "w");
  const int status = readposvekfile(&orbits[0], QUELMAR_FUZZ_DIR "/fixed_orbit.pos", kPosvekMaxRecords);
  std::fclose(stdout);
  stdout = saved;
  FUZZ_CHECK(status == 0 && orbits[0].size() == 41, "cannot read " QUELMAR_FUZZ_DIR "/fixed_orbit.pos");
  const OrbitTable& base = orbits[0];
  for (int k = 0; k < 40; ++k) orbits[1].append(516672000.0 + 10.0 * k, 7628137.0, 70000.0 * (k - 5), 50000.0 * (k - 5));
  for (int i = 0; i < 7; ++i) orbits[3].append(base.t[i], base.x[i], base.y[i], base.z[i]);
  for (int i = 0; i < base.size(); ++i) {
    if (i >= 15 && i <= 24) continue;
    orbits[4].append(base.t[i], base.x[i], base.y[i], base.z[i]);
  }
}

bool starts_with(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

// Lines that end an epoch without a row.
const char* const kSkips[] = {
    "WARNING: netCDF file time is before first time on orbit file: ttai = ",
    "WARNING: netCDF file time is after last time on orbit file: ttai = ",
    "WARNING: Orbit gap at ttai = ",
    "WARNING: Error interpolating orbit at tai = ",
    "WARNING: Altitude missing on product at ttai = ",
};
// Lines that come before an epoch's row.
const char* const kLatitudeWarning = "WARNING: Latitude from interpolated orbit and on product different by more than 5e-6 deg at ttai = ";
const char* const kLongitudeWarning = "WARNING: Longitude from interpolated orbit and on product different by more than 5e-6 deg at ttai = ";
const char* const kAltitudeWarning = "WARNING: Altitude from interpolated orbit and on product different by more than 1 m at ttai = ";
const char* const kRmsLine = "*** SUCCESS interpolating netCDF file. RMS of orbit difference = ";

// What a report tells, line by line.
struct ReportCounts {
  std::uint64_t skips[5] = {};  // by kSkips entry
  std::uint64_t latitude = 0, longitude = 0, altitude = 0;  // check warnings
  std::uint64_t rows = 0;
  std::string rms;               // the RMS as printed
};

ReportCounts check_report(const std::string& report) {
  ReportCounts counts;
  std::istringstream lines(report);
  std::string line;
  long last_index = -1;
  bool ended = false;
  while (std::getline(lines, line)) {
    FUZZ_CHECK(!ended, "a line after the RMS line: " + line);
    bool skip = false;
    for (int s = 0; s < 5; ++s) {
      if (starts_with(line, kSkips[s])) {
        ++counts.skips[s];
        skip = true;
      }
    }
    if (skip) continue;
    if (starts_with(line, kLatitudeWarning)) {
      ++counts.latitude;
      continue;
    }
    if (starts_with(line, kLongitudeWarning)) {
      ++counts.longitude;
      continue;
    }
    if (starts_with(line, kAltitudeWarning)) {
      ++counts.altitude;
      continue;
    }
    if (starts_with(line, kRmsLine)) {
      FUZZ_CHECK(line.find("nan") == std::string::npos, line);
      FUZZ_CHECK(line.find("inf") == std::string::npos || counts.altitude > 0, "an infinite RMS without warning: " + line);
      counts.rms = line.substr(std::strlen(kRmsLine), line.size() - std::strlen(kRmsLine) - std::strlen(" mm!"));
      ended = true;
      continue;
    }
    // A row: "%6d  " and ten numbers.
    char* end = nullptr;
    const long index = std::strtol(line.c_str(), &end, 10);
    FUZZ_CHECK(end != line.c_str() && line.size() > 6 && line.compare(6, 2, "  ") == 0, "unknown line: " + line);
    FUZZ_CHECK(index > last_index, "row index " + std::to_string(index) + " after " + std::to_string(last_index));
    last_index = index;
    FUZZ_CHECK(line.find("nan") == std::string::npos, "a row with a NaN: " + line);
    ++counts.rows;
  }
  FUZZ_CHECK(ended, "no RMS line");
  return counts;
}

// The run summary must tell what the report tells, and account for every
// product epoch.
void check_summary(const RunSummary& summary, const ReportCounts& report) {
  const EpochCounts& c = summary.counts;
  const std::uint64_t skips[5] = {c.before_orbit, c.after_orbit, c.orbit_gap, c.interpolation_failed,
                                  c.altitude_missing};
  std::uint64_t skipped = 0;
  for (int s = 0; s < 5; ++s) {
    FUZZ_CHECK(skips[s] == report.skips[s], std::string("summary count of: ") + kSkips[s]);
    skipped += skips[s];
  }
  FUZZ_CHECK(c.latitude_warnings == report.latitude && c.longitude_warnings == report.longitude &&
                 c.altitude_warnings == report.altitude,
             "summary warning counts");
  FUZZ_CHECK(summary.differences.count() == static_cast<double>(report.rows), "summary compared count");
  FUZZ_CHECK(summary.product_epochs == skipped + report.rows, "epochs neither skipped nor compared");
  char rms[400];  // %f of the largest double: 309 digits and the decimals
  std::snprintf(rms, sizeof rms, "%f", summary.rms_mm);
  FUZZ_CHECK(report.rms == rms, "summary RMS " + std::string(rms) + ", report " + report.rms);
}

// Whether the plan keeps what the reader requires where it requires it: a
// netCDF-4 file with groups "data_01" and "ku" in their places, "time" in
// "data_01" or visible there from the root group, every variable in its
// group and the packed ones of an integer type, every attribute on its
// variable (or the root) under its own name.
// A product without any of these must be refused.
// (Choices beyond those listed in product_plan.hpp are the natural one.)
bool layout_required(const ProductPlan& p) {
  const bool netcdf4 = p.format == 0 || p.format >= 5;
  bool placed = !(p.data_group >= 1 && p.data_group <= 3) && !(p.ku_group >= 1 && p.ku_group <= 3) &&
                !(p.time_dim >= 2 && p.time_dim <= 5);
  for (const VariablePlan& v : p.variables) placed = placed && !(v.placement == 1 || v.placement == 2);
  // Packed values only in integer types: the type list's entries 1-3 and
  // 6-10 (4 and 5 are float and double, 11 and up text and user types).
  for (int v = kLatitude; v <= kSsha; ++v) {
    const unsigned t = p.variables[v].type;
    placed = placed && (t <= 3 || (t >= 6 && t <= 10));
  }
  for (const AttributePlan& a : p.attributes) placed = placed && !(a.presence >= 1 && a.presence <= 3);
  return netcdf4 && placed;
}

// The product's ellipsoid as written, for judging a conversion that did not converge.
bool ellipsoid_in_real_use(const std::string& path) {
  int root;
  if (nc_open(path.c_str(), NC_NOWRITE, &root) != NC_NOERR) return false;
  double a = 0.0, f = 0.0;
  const bool read = nc_get_att_double(root, NC_GLOBAL, "ellipsoid_semi_major_axis", &a) == NC_NOERR &&
                    nc_get_att_double(root, NC_GLOBAL, "ellipsoid_flattening", &f) == NC_NOERR;
  nc_close(root);
  // The fixed orbits lie 7.6e6 to 8.1e6 m from the centre: between half and
  // ten semi-major axes for these (fuzz_numerics.cpp: the domain of real use).
  return read && a >= 8.1e5 && a <= 1.52e7 && f >= 0.0 && f <= 0.1;
}

}  // namespace

// libFuzzer's leak detection runs an input a second time, with a full leak
// scan, whenever it made more allocations than it freed; the HDF5 library's
// free lists do that on nearly every input, which would make the target
// twenty times slower. Instead, leaks are looked for every kLeakCheckPeriod
// inputs, and every input must leave as many files open as it found.
constexpr unsigned kLeakCheckPeriod = 4096;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The HDF5 library's caches and free lists, under ASan's quarantine, grow
  // the process to a gigabyte or more over a long run.
  quiet_fuzzer_arguments(argc, argv, {"-detect_leaks=0", "-rss_limit_mb=4096"});
  make_orbits();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = scratch_path("product.nc");
  static unsigned inputs = 0;
  if (++inputs % kLeakCheckPeriod == 0) {
    FUZZ_CHECK(__lsan_do_recoverable_leak_check() == 0, "memory leaked in the last inputs (see the report above)");
  }
  ByteStream in(data, size);
  const ProductPlan plan = decode_plan(in);
  const int before_writing = open_descriptors();
  if (!write_product(plan, path)) return 0;
  const int descriptors = open_descriptors();
  // A plan the library could not close leaves its file open: a fault of the
  // plan writer to fix, not of the tool.
  FUZZ_CHECK(descriptors == before_writing, "the plan writer left its file open");
  const OrbitTable& orbit = orbits[plan.orbit % kOrbitChoices];

  // The report goes to a scratch file for the checks: standard output's
  // descriptor is pointed at it, since the report is written to the
  // descriptor itself, not only through stdio.
  static const std::string report_path = scratch_path("report.txt");
  std::fflush(stdout);
  const int report_fd = open(report_path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  FUZZ_CHECK(report_fd >= 0, "cannot create " + report_path);
  const int saved_stdout = dup(STDOUT_FILENO);
  FUZZ_CHECK(saved_stdout >= 0 && dup2(report_fd, STDOUT_FILENO) == STDOUT_FILENO, "cannot redirect standard output");
  // Every other input also asks for the run summary (the report must not change).
  RunSummary summary;
  RunSummary* const wanted = size % 2 == 0 ? &summary : nullptr;
  // The library wrote the file itself, so its header is read in this process
  // alone, without the child process of a header's first reading
  // (header_probe.hpp), whose fork under the sanitizers costs several times
  // the rest of an input.
  ComparisonSettings settings;
  settings.product.header_bound = std::chrono::milliseconds::zero();
  int status;
  try {
    status = interpPosVekToncfile(path.c_str(), orbit, wanted, settings);
  } catch (const ProcessExit& e) {
    status = 100 + e.status;
  }
  // Whatever an exit left behind is part of the report too.
  stdout_flush();
  std::fflush(stdout);
  dup2(saved_stdout, STDOUT_FILENO);
  close(saved_stdout);
  std::string text;
  char chunk[1 << 16];
  ssize_t got;
  lseek(report_fd, 0, SEEK_SET);
  while ((got = read(report_fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(got));
  close(report_fd);
  if (std::getenv("QUELMAR_FUZZ_VERBOSE") != nullptr) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
  }

  FUZZ_CHECK(open_descriptors() == descriptors, "a file left open");
  // A complete report ends with 0, 3 (no row) or 4 (rows whose differences
  // no orbit's error explains, a product of packed values far off the orbit).
  const bool complete =
      status == kExitSuccess || status == kExitNothingCompared || status == kExitBeyondOrbitError;
  FUZZ_CHECK(complete || status == 101 || status == 102, "status " + std::to_string(status));
  if (complete) {
    const ReportCounts counts = check_report(text);
    FUZZ_CHECK((status == kExitNothingCompared) == (counts.rows == 0), "status 3 is not the run of no row");
    if (wanted != nullptr) check_summary(summary, counts);
    FUZZ_CHECK(layout_required(plan), "a report from a product without the required layout");
  }
  if (status == 102) FUZZ_CHECK(text.empty(), "report lines before a product fault");
  if (status == 101) FUZZ_CHECK(!ellipsoid_in_real_use(path), "no convergence on an ellipsoid of real use");
  return 0;
}
