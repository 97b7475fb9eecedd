#include "quelmar/describe.hpp"

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "earth/earth_orientation.hpp"
#include "earth/earth_orientation_file.hpp"
#include "io/captured_output.hpp"
#include "io/process_exit.hpp"
#include "orbit/orbit_class.hpp"
#include "orbit/orbit_format.hpp"
#include "orbit/orbit_table.hpp"
#include "orbit/satellites.hpp"
#include "product/ncerr.hpp"
#include "product/product_folder.hpp"
#include "product/product_reader.hpp"
#include "quelmar/file_description.hpp"
#include "quelmar/input_hints.hpp"
#include "quelmar/testing_variables.hpp"
#include "time/gps_tai.hpp"
#include "time/leap_seconds.hpp"

namespace {

// The lines of the messages that go into an error line, and what joins them.
constexpr std::string_view kErrorPrefix = "ERROR: ";
constexpr std::string_view kErrorSeparator = "; ";

// The "ERROR: " lines of `messages`, without their line ends, joined by
// kErrorSeparator.
std::string error_lines(std::string_view messages) {
  std::string joined;
  while (!messages.empty()) {
    const std::size_t end = messages.find('\n');
    const std::string_view line = messages.substr(0, end);
    if (line.starts_with(kErrorPrefix)) {
      if (!joined.empty()) joined += kErrorSeparator;
      joined += line;
    }
    if (end == std::string_view::npos) break;
    messages.remove_prefix(end + 1);
  }
  return joined;
}

// Ends the description of an orbit file whose reader failed, with the line a
// run ends with.
[[noreturn]] void orbit_unreadable(const char* path) {
  std::fprintf(stderr, "ERROR: Could not read file %s\n", path);
  exit_process(kExitFailure);
}

// Describes the orbit file `path` of `format` into `d`, read into `orbit`.
void describe_orbit(const char* path, const OrbitFormat& format, OrbitTable* orbit, CapturedOutput* capture,
                    FileDescription* d) {
  OrbitFacts facts;
  int read = format.read(orbit, path, OrbitRequest{}, &facts);
  if (read != 0 && facts.header_read && facts.satellites.size() > 1) {
    // Without a satellite chosen, the reader refuses a file of several; the
    // first one's positions are read instead, and only their faults told.
    const std::string first = facts.satellites.front();
    capture->end();
    capture->begin();
    read = format.read(orbit, path, OrbitRequest{first.c_str()}, &facts);
  }
  if (read != 0) {
    d->missing_option = facts.missing_option;
    orbit_unreadable(path);
  }
  d->kind = FileDescription::Kind::kOrbit;
  d->format = format.json_name;
  d->orbit_class = orbit_class_name(orbit_class_of(format, facts));
  d->count = orbit->t.size();
  if (!orbit->t.empty()) {
    d->first_tai = tai_from_gps(orbit->t.front());
    d->last_tai = tai_from_gps(orbit->t.back());
  }
  d->provenance = facts.provenance;
  d->satellites = facts.satellites;
  for (const std::string& named : facts.satellites) {
    const Satellite* satellite = format.satellite_of(named);
    d->satellite_names.push_back(satellite != nullptr ? satellite->name : nullptr);
  }
}

// Describes the Earth orientation file `path` of `series` into `d`: its
// days within the leap-second table, the first and the last.
void describe_earth_orientation(const char* path, const EarthOrientationSeries& series, FileDescription* d) {
  EarthOrientationTable table;
  std::string fault;
  if (!read_earth_orientation_file(path, current_leap_seconds(), &table, &fault)) {
    std::fprintf(stderr, "ERROR: %s\n", fault.c_str());
    exit_process(kExitFailure);
  }
  d->kind = FileDescription::Kind::kEop;
  d->format = series.json_name;
  d->count = table.size();
  d->first_tai = tai_from_gps(table.t.front());
  d->last_tai = tai_from_gps(table.t.back());
}

void describe_product(const char* path, FileDescription* d) {
  std::string file;
  std::string fault;
  if (!product_measurement_file(path, &file, &fault)) {
    std::fprintf(stderr, "ERROR: %s\n", fault.c_str());
    product_unreadable(path);
  }
  ProductChoice choice;
  choice.ellipsoid_required = false;
  choice.first_rate_held = true;
  choice.header_bound = header_bound_for_testing();
  // A damaged file ends its own description, not the others'.
  choice.header_in_child = true;
  ProductReader reader(file.c_str(), choice);
  const ProductHeader& header = reader.header();
  d->layout = header.layout->name;
  for (const int rate : {kRate1Hz, kRate20Hz}) {
    if (reader.holds_rate(rate)) d->rates.push_back(rate);
  }
  d->rate = header.rate_hz;
  d->mission = header.mission;
  if (const Satellite* satellite = satellite_named(header.mission)) d->satellite = satellite->name;
  d->ellipsoid_source = ellipsoid_source_name(header.ellipsoid_source);
  d->count = header.count;
  if (header.count > 0) {
    int status = reader.read_epochs(0, 1, &d->first_tai);
    if (status == 0) status = reader.read_epochs(header.count - 1, 1, &d->last_tai);
    if (status != 0) reader.fail(status);
  }
  reader.close();
  d->kind = FileDescription::Kind::kProduct;
}

// Describes `path` into `d`, reading an orbit into `orbit` (whose memory
// serves every orbit file in turn). A failure ends the process, as in a run.
void describe_file(const char* path, OrbitTable* orbit, CapturedOutput* capture, FileDescription* d) {
  const FileKindFound found = file_kind(path);
  switch (found.kind) {
    case FileKind::kOrbit:
    case FileKind::kEmpty:  // what the pos_vek reader reads as no records
      describe_orbit(path, *found.format, orbit, capture, d);
      return;
    case FileKind::kEop:
      describe_earth_orientation(path, *found.series, d);
      return;
    case FileKind::kArchiveChoice:  // neither an orbit nor a product can be read from it
      write_archive_choice(found);
      return;
    case FileKind::kNetcdf:
    case FileKind::kHdf5:
    case FileKind::kDirectory:
    case FileKind::kUnknown:
    case FileKind::kUnreadOrbit:
      describe_product(path, d);
      return;
  }
}

}  // namespace

FileDescription describe_one(const char* path, OrbitTable* orbit, CapturedOutput* capture) {
  FileDescription d;
  d.path = path;
  capture->begin();
  const int status = run_contained([&] {
    try {
      describe_file(path, orbit, capture, &d);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "ERROR: %s while reading %s\n", e.what(), path);
      return kExitFailure;
    }
    return kExitSuccess;
  });
  const std::string messages = capture->end();
  if (status != kExitSuccess || d.kind == FileDescription::Kind::kError) {
    const std::string error = error_lines(messages);
    const char* const missing_option = d.missing_option;
    d = FileDescription{};
    d.path = path;
    d.missing_option = missing_option;
    d.error = error.empty() ? "ERROR: Could not describe file " + std::string(path) : error;
  }
  return d;
}

int describe_files(const std::vector<const char*>& files) {
  if (files.empty()) {
    std::fputs("ERROR: --describe needs at least one FILE\n", stderr);
    return kExitFailure;
  }
  CapturedOutput capture;
  if (!capture.ok()) {
    std::fprintf(stderr, "ERROR: Could not take the readers' messages aside: %s\n", capture.error().c_str());
    return kExitFailure;
  }
  OrbitTable orbit;
  for (const char* path : files) std::fputs(description_line(describe_one(path, &orbit, &capture)).c_str(), stdout);
  // Descriptions lost to a full disk or a closed pipe are a failure, not a
  // short list.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fputs("ERROR: Could not write the descriptions to standard output\n", stderr);
    return kExitFailure;
  }
  return kExitSuccess;
}
