#include "quelmar/input_hints.hpp"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "io/archive_filters.hpp"
#include "io/captured_output.hpp"
#include "io/content_start.hpp"
#include "io/process_exit.hpp"
#include "orbit/orbit_format.hpp"
#include "orbit/orbit_table.hpp"
#include "orbit/readposvekfile.hpp"
#include "product/stated_size.hpp"
#include "quelmar/describe.hpp"

namespace {

// Bytes of a file's content read to tell its kind: an SP3 or pos_vek file's
// first line, a netCDF or HDF5 signature, an Earth Explorer file's XML
// declaration, comments and root element all lie within them.
constexpr std::size_t kSniffBytes = 4096;

// The signature an HDF5 file (and so a netCDF-4 file) begins with.
constexpr std::string_view kHdf5Signature("\x89HDF\r\n\x1a\n", 8);
// A netCDF classic file begins with "CDF" and its version byte: 1 (classic),
// 2 (64-bit offsets) or 5 (64-bit data).
constexpr std::string_view kNetcdfSignature = "CDF";
// What compression_name calls a zip archive.
constexpr std::string_view kZipName = "zip";

bool is_netcdf(std::string_view start) {
  if (start.size() <= kNetcdfSignature.size() || start.substr(0, kNetcdfSignature.size()) != kNetcdfSignature) {
    return false;
  }
  const char version = start[kNetcdfSignature.size()];
  return version == 1 || version == 2 || version == 5;
}

// Orbit formats quelmar does not read, each told by the word its files
// begin with, and what a hint calls it: none at present, every orbit format
// the tool has met being read; a format met and not read joins here.
struct UnreadOrbitFormat {
  std::string_view first_word;
  const char* name;
};
constexpr std::array<UnreadOrbitFormat, 0> kUnreadOrbitFormats{};

// The name of the unread orbit format `start` begins as; null: none.
const char* unread_orbit_format(std::string_view start) {
  const std::size_t first = start.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return nullptr;
  for (const auto& format : kUnreadOrbitFormats) {
    if (start.substr(first).starts_with(format.first_word)) return format.name;
  }
  return nullptr;
}

// The first line of `error` (describe_one's "ERROR: ..." lines joined by
// "; "), without its "ERROR: ".
std::string first_error(const std::string& error) {
  constexpr std::string_view kPrefix = "ERROR: ";
  constexpr std::string_view kNext = "; ERROR: ";
  std::string_view first(error);
  first = first.substr(0, first.find(kNext));
  if (first.starts_with(kPrefix)) first.remove_prefix(kPrefix.size());
  return std::string(first);
}

// Why the reader of `path`'s kind refuses it, as --describe reads it (its
// first error); empty when it reads it, refuses it only for want of an
// option a run with that reader's option is told of, or when its messages
// cannot be taken aside (the hint then says what it always said).
std::string refusal(const char* path) {
  CapturedOutput capture;
  if (!capture.ok()) return "";
  OrbitTable orbit;
  const FileDescription d = describe_one(path, &orbit, &capture);
  return d.kind == FileDescription::Kind::kError && d.missing_option == nullptr ? first_error(d.error) : "";
}

// What a kind of file is called in a hint, and the option that reads it.
struct KindName {
  const char* name;
  const char* option;
};

KindName kind_name(const FileKindFound& found) {
  switch (found.kind) {
    case FileKind::kNetcdf:
      return {"a netCDF file", "-netcdf"};
    case FileKind::kHdf5:
      return {"an HDF5 (netCDF-4) file", "-netcdf"};
    case FileKind::kOrbit:
      return {found.format->kind_noun, found.format->option};
    case FileKind::kEop:
      return {"an Earth orientation file", "-eop"};
    case FileKind::kUnknown:
    case FileKind::kDirectory:
    case FileKind::kEmpty:
    case FileKind::kUnreadOrbit:
    case FileKind::kArchiveChoice:
      break;
  }
  return {nullptr, nullptr};
}

bool is_orbit_option(std::string_view option) { return orbit_format_of_option(option) != nullptr; }

// The orbit options, in table order, joined with `last` before the last.
std::string orbit_options(std::string_view last) {
  std::vector<std::string> options;
  for (const OrbitFormat& format : orbit_formats()) options.emplace_back(format.option);
  return listed(options, last);
}

// The file the run works on, and why its reading failed (a pos_vek file).
const char* working_option = nullptr;
const char* working_path = nullptr;
PosvekFault working_fault = PosvekFault::kNone;

// The exit note: the hint for the file the run works on, when it fails.
void write_hint(int status) {
  if (status == kExitSuccess || status == kExitNothingCompared || status == kExitBeyondOrbitError ||
      working_path == nullptr)
    return;
  std::string hint = posvek_fault_hint(working_fault, working_path);
  if (hint.empty()) hint = file_hint(working_option, working_path);
  std::fputs(hint.c_str(), stderr);
}

}  // namespace

FileKindFound file_kind(const char* path) {
  std::string start;
  std::string member_fault;
  const ContentStart read = read_content_start(path, kSniffBytes, &start, &member_fault);
  if (read == ContentStart::kDirectory) return {FileKind::kDirectory};
  if (read == ContentStart::kMemberChoice) return {FileKind::kArchiveChoice, nullptr, nullptr, member_fault};
  if (start.substr(0, kHdf5Signature.size()) == kHdf5Signature) return {FileKind::kHdf5};
  if (is_netcdf(start)) return {FileKind::kNetcdf};
  if (const OrbitFormat* format = orbit_format_starting(start)) return {FileKind::kOrbit, format};
  if (const EarthOrientationSeries* series = earth_orientation_series_starting(start)) {
    return {FileKind::kEop, nullptr, series};
  }
  if (unread_orbit_format(start) != nullptr) return {FileKind::kUnreadOrbit};
  if (read != ContentStart::kRead) return {FileKind::kUnknown};
  bool blank = false;
  if (const OrbitFormat* format = orbit_format_by_first_line(path, &blank)) {
    return {blank ? FileKind::kEmpty : FileKind::kOrbit, format};
  }
  return {FileKind::kUnknown};
}

void write_archive_choice(const FileKindFound& found) {
  std::fprintf(stderr, "ERROR: %s: give the file itself\n", found.member_fault.c_str());
}

std::string file_hint(const char* option, const char* path) {
  const FileKindFound found = file_kind(path);
  const FileKind kind = found.kind;
  // A product may be given as its folder: the folder's own message says what it lacks.
  if (kind == FileKind::kDirectory) {
    if (std::strcmp(option, "-netcdf") == 0) return "";
    return std::string("HINT: ") + path + " is a directory: " + option + " takes a file\n";
  }
  const bool orbit_given = is_orbit_option(option);
  const bool product_given = std::strcmp(option, "-netcdf") == 0;
  if (kind == FileKind::kUnreadOrbit && (orbit_given || product_given)) {
    std::string start;
    static_cast<void>(read_content_start(path, kSniffBytes, &start));
    std::vector<std::string> read_formats;
    for (const OrbitFormat* format : formats_in_recognition_order()) {
      read_formats.push_back(std::string(format->name) + " (" + format->option + ")");
    }
    return std::string("HINT: ") + path + " is " + unread_orbit_format(start) +
           ", a format quelmar does not read: it reads orbits from " + listed(read_formats, " and ") + " files\n";
  }
  if (product_given && file_stated_size(path).cut()) {
    return std::string("HINT: ") + path +
           " ends before the data its header describes (cut short in a download or a copy?): fetch the file "
           "again\n";
  }
  const KindName name = kind_name(found);
  if (name.option == nullptr || std::strcmp(name.option, option) == 0) return "";
  const bool orbit_found = is_orbit_option(name.option);
  // An orbit file is sent to its option only when that option reads it.
  const std::string refused = orbit_found && (orbit_given || product_given) ? refusal(path) : "";
  if (!refused.empty()) {
    return std::string("HINT: ") + path + " is " + name.name + (orbit_given ? "" : ", not a product") + ", but " +
           name.option + " does not read it either: " + refused + "\n";
  }
  if (orbit_given && orbit_found) {
    return std::string("HINT: ") + path + " is " + name.name + ": give it with " + name.option + ", not " + option +
           "\n";
  }
  if (orbit_given) {
    return std::string("HINT: ") + path + " is " + name.name + ", not an orbit file: give it with " + name.option +
           ", and the orbit with " + orbit_options(" or ") + "\n";
  }
  if (product_given) {
    return std::string("HINT: ") + path + " is " + name.name + ", not a product: give it with " + name.option +
           ", and the product with -netcdf\n";
  }
  if (std::strcmp(option, "-eop") == 0) {
    return std::string("HINT: ") + path + " is " + name.name + ", not an Earth orientation file: give it with " +
           name.option + "\n";
  }
  return "";
}

std::string posvek_fault_hint(PosvekFault fault, const char* path) {
  switch (fault) {
    case PosvekFault::kRead: {
      // A plain file that cannot be read is the system's fault, told by the
      // message itself; a compressed stream that cannot is most often cut
      // short. A zip archive's fault is its reader's message alone (it may
      // hold the wrong members rather than be cut).
      char magic[kArchiveMagicBytes] = {};
      std::FILE* file = std::fopen(path, "rb");
      const std::size_t got = file != nullptr ? std::fread(magic, 1, sizeof magic, file) : 0;
      if (file != nullptr) std::fclose(file);
      const char* compression = compression_name(std::string_view(magic, got));
      if (compression == nullptr || std::string_view(compression) == kZipName) return "";
      return std::string("HINT: The ") + compression + " stream of " + path +
             " ends early or is damaged (cut short in a download or a copy?): fetch the file again\n";
    }
    case PosvekFault::kTooManyRecords: {
      // Only the pos_vek reader has a bound on the records.
      const OrbitFormat& posvek = *orbit_format_of_option("-posvek");
      std::vector<std::string> unbounded;
      for (const OrbitFormat& format : orbit_formats()) {
        if (&format == &posvek) continue;
        // The first with its article: "an SP3 (-sp3) or EOF (-eof) orbit file".
        unbounded.push_back(std::string(unbounded.empty() ? format.a_name : format.name) + " (" + format.option + ")");
      }
      return "HINT: A pos_vek orbit file holds at most " + std::to_string(kPosvekMaxRecords) +
             " records here; " + listed(unbounded, " or ") + " orbit file has no such limit\n";
    }
    case PosvekFault::kNone:
    case PosvekFault::kOpen:
    case PosvekFault::kInvalidRecord:
    case PosvekFault::kOrder:
      break;
  }
  return "";
}

void hint_on_failure(const char* option, const char* path, PosvekFault fault) {
  set_exit_note(write_hint);
  working_option = option;
  working_path = path;
  working_fault = fault;
}
