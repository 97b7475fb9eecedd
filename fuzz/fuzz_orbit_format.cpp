// Fuzz target: one orbit format's reader (OrbitFormat::read, the row of
// orbit_formats() whose json_name is QUELMAR_FUZZ_FORMAT) on arbitrary
// bytes. CMakeLists.txt builds it once per entry of kFormats below, as
// fuzz_<json_name>.
//
// Input: one control byte, then the file's bytes.
//   bit 0 of the control byte: also write the bytes gzip-compressed and read
//     that file too; bit 1: the same with the entry's second packing (SP3:
//     Unix compress; EOF: zip, or a .TGZ for an odd number of bytes). Each
//     must read exactly as the plain file, unless the bytes themselves begin
//     with a magic the reader unpacks (then the plain file is a packed file
//     already);
//   bits 2-3: the satellite asked for, of the entry's four (null: none);
//   bits 4-5: the time scale asked for, of the entry's four (null: none).
// Invariants: the status is 0 or 1; on 0 the epochs increase strictly, every
// stored value is finite, and there are no more records than the entry's
// record marks in the bytes; no file stays open.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "harness.hpp"
#include "orbit/orbit_format.hpp"
#include "orbit_reader_fuzz.hpp"

#ifndef QUELMAR_FUZZ_FORMAT
#error "QUELMAR_FUZZ_FORMAT names the orbit format to fuzz (its json_name)"
#endif

namespace {

// What the target of one format needs besides its row of orbit_formats().
struct FormatFuzz {
  const char* json_name;  // its row's json_name ("sp3")
  const char* file_name;  // the scratch file's name ("orbit.sp3"), also the archive member's
  // What bounds the records the bytes can hold, and how many there are.
  const char* marks;
  std::int64_t (*count_marks)(const std::uint8_t* data, std::size_t size);
  // Whether the bytes begin with a magic the reader unpacks.
  bool (*packed)(const std::uint8_t* data, std::size_t size);
  // The packing of bit 1: the scratch file's suffix and the bytes it makes.
  const char* second_suffix;
  std::string (*second_packing)(const std::uint8_t* data, std::size_t size, const char* member);
  // The satellites bits 2-3 ask for (null: none); all null for a format of one.
  std::array<const char*, 4> satellites;
  // The time scales bits 4-5 ask for (null: none); all null for a format that states its own.
  std::array<const char*, 4> time_scales;
  // The form of the format's files this entry fuzzes, for a format of
  // several (QUELMAR_FUZZ_FORM); null for a format of one.
  const char* form = nullptr;
};

// Lines that begin with 'P' (an SP3 position record).
std::int64_t position_lines(const std::uint8_t* data, std::size_t size) {
  std::int64_t lines = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 'P' && (i == 0 || data[i - 1] == '\n')) ++lines;
  }
  return lines;
}

// "<OSV" and "<PREFIX:OSV" tags (an EOF state vector): "OSV" after '<' or ':'.
std::int64_t osv_tags(const std::uint8_t* data, std::size_t size) {
  std::int64_t tags = 0;
  for (std::size_t i = 1; i + 3 <= size; ++i) {
    if ((data[i - 1] == '<' || data[i - 1] == ':') && std::memcmp(data + i, "OSV", 3) == 0) ++tags;
  }
  return tags;
}

// Lines (a DORIS record is one): line ends, and a last line without one.
std::int64_t lines(const std::uint8_t* data, std::size_t size) {
  std::int64_t count = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') ++count;
  }
  return count + 1;
}

// Lines whose first field is "10" (a CPF position record): blanks before
// it, a blank after it.
std::int64_t position_records(const std::uint8_t* data, std::size_t size) {
  std::int64_t records = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (i > 0 && data[i - 1] != '\n') continue;
    std::size_t k = i;
    while (k < size && (data[k] == ' ' || data[k] == '\t')) ++k;
    if (k + 2 < size && data[k] == '1' && data[k + 1] == '0' && (data[k + 2] == ' ' || data[k + 2] == '\t')) ++records;
  }
  return records;
}

// Where a POSIX tar header holds its magic "ustar", from the header's start.
constexpr std::size_t kTarMagicAt = 257;

// Lines whose first character that is not blank (space, tab, CR) is a digit
// (an OEM data line begins with its epoch's year).
std::int64_t digit_lines(const std::uint8_t* data, std::size_t size) {
  std::int64_t lines = 0;
  bool line_start = true;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      line_start = true;
    } else if (line_start && data[i] != ' ' && data[i] != '\t' && data[i] != '\r') {
      if (data[i] >= '0' && data[i] <= '9') ++lines;
      line_start = false;
    }
  }
  return lines;
}

// "stateVector" names (an OEM state vector's start and end tags, in any namespace).
std::int64_t state_vector_names(const std::uint8_t* data, std::size_t size) {
  constexpr std::string_view kName = "stateVector";
  std::int64_t names = 0;
  for (std::size_t i = 0; i + kName.size() <= size; ++i) {
    if (std::memcmp(data + i, kName.data(), kName.size()) == 0) ++names;
  }
  return names;
}

// A compression magic, or a zip or tar archive's (the EOF and CPF readers unpack all).
bool begins_with_packing_magic(const std::uint8_t* data, std::size_t size) {
  if (size >= 2 && data[0] == 'P' && data[1] == 'K') return true;  // zip
  if (size >= kTarMagicAt + 5 && std::memcmp(data + kTarMagicAt, "ustar", 5) == 0) return true;  // tar
  return begins_with_compression_magic(data, size);
}

// The bytes in the Unix compress format, written by libarchive's own filter.
std::string compress_z(const std::uint8_t* data, std::size_t size, const char* member) {
  return archived(data, size, member, [](struct archive* a) {
    archive_write_add_filter_compress(a);
    archive_write_set_format_raw(a);
  });
}

// The bytes as the one member `member` of a zip archive (deflated).
std::string zip_member(const std::uint8_t* data, std::size_t size, const char* member) {
  return archived(data, size, member, [](struct archive* a) { archive_write_set_format_zip(a); });
}

// The bytes as the one member `member` of a gzip-compressed tar archive
// (.TGZ, as the data portals deliver EOF files).
std::string tgz_member(const std::uint8_t* data, std::size_t size, const char* member) {
  return archived(data, size, member, [](struct archive* a) {
    archive_write_add_filter_gzip(a);
    archive_write_set_format_ustar(a);
  });
}

// An EOF file's second packing: a zip archive for inputs of an even size, a
// .TGZ for odd ones, so that the corpus runs through both.
std::string zip_or_tgz_member(const std::uint8_t* data, std::size_t size, const char* member) {
  return size % 2 == 0 ? zip_member(data, size, member) : tgz_member(data, size, member);
}

// One entry per orbit format fuzzed; the satellites are those the corpus files hold.
constexpr FormatFuzz kFormats[] = {
    {"sp3", "orbit.sp3", "P lines", position_lines, begins_with_compression_magic, ".Z", compress_z,
     {nullptr, "L27", "G05", "L40"}, {nullptr, nullptr, nullptr, nullptr}},
    {"eof", "orbit.EOF", "OSV tags", osv_tags, begins_with_packing_magic, ".packed", zip_or_tgz_member,
     {nullptr, nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr, nullptr}},
    {"doris", "orbit.txt", "lines", lines, begins_with_compression_magic, ".Z", compress_z,
     {nullptr, nullptr, nullptr, nullptr}, {nullptr, "utc", "tai", "TAI"}},
    {"oem", "orbit.oem", "lines beginning with a digit", digit_lines, begins_with_packing_magic, ".zip", zip_member,
     {nullptr, "JASON-3", "2020-086A", "ISS"}, {nullptr, nullptr, nullptr, nullptr}, "kvn"},
    {"oem", "orbit.xml", "stateVector names", state_vector_names, begins_with_packing_magic, ".zip", zip_member,
     {nullptr, "JASON-3", "2020-086A", "ISS"}, {nullptr, nullptr, nullptr, nullptr}, "xml"},
    {"cpf", "orbit.cpf", "10 records", position_records, begins_with_packing_magic, ".zip", zip_member,
     {nullptr, nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr, nullptr}},
};

#ifndef QUELMAR_FUZZ_FORM
#define QUELMAR_FUZZ_FORM ""
#endif

// The entry of QUELMAR_FUZZ_FORMAT and its row of orbit_formats().
const FormatFuzz& fuzzed() {
  static const FormatFuzz* entry = [] {
    for (const FormatFuzz& f : kFormats) {
      if (std::string_view(f.json_name) == QUELMAR_FUZZ_FORMAT &&
          std::string_view(f.form != nullptr ? f.form : "") == QUELMAR_FUZZ_FORM)
        return &f;
    }
    FUZZ_CHECK(false, "no fuzz entry for the format " QUELMAR_FUZZ_FORMAT);
    return static_cast<const FormatFuzz*>(nullptr);
  }();
  return *entry;
}
const OrbitFormat& fuzzed_row() {
  static const OrbitFormat* row = orbit_format_of_json_name(QUELMAR_FUZZ_FORMAT);
  FUZZ_CHECK(row != nullptr, "no orbit format " QUELMAR_FUZZ_FORMAT);
  return *row;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quiet_fuzzer_arguments(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FormatFuzz& entry = fuzzed();
  static const std::string plain_path = scratch_path(entry.file_name);
  static const std::string gzip_path = scratch_path((std::string(entry.file_name) + ".gz").c_str());
  static const std::string second_path = scratch_path((entry.file_name + std::string(entry.second_suffix)).c_str());
  if (size < 1) return 0;
  const std::uint8_t control = data[0];
  const std::uint8_t* bytes = data + 1;
  const std::size_t bytes_size = size - 1;
  const OrbitText text{bytes, bytes_size, entry.packed(bytes, bytes_size), entry.count_marks(bytes, bytes_size),
                       entry.marks};
  const char* satellite = entry.satellites[(control >> 2) & 3];
  const char* time_scale = entry.time_scales[(control >> 4) & 3];
  auto read_orbit = [satellite, time_scale](const std::string& path) {
    const int descriptors = open_descriptors();
    const OrbitOutcome o = read_outcome([&](OrbitTable* orbit) {
      OrbitFacts facts;
      return fuzzed_row().read(orbit, path.c_str(), OrbitRequest{satellite, time_scale}, &facts);
    });
    FUZZ_CHECK(open_descriptors() == descriptors, "a file left open");
    return o;
  };

  write_scratch_file(plain_path, text.data, text.size);
  const OrbitOutcome plain = read_orbit(plain_path);
  check_outcome(plain, text);
  if (control & 1) check_packed(gzip_path, gzip(text.data, text.size), read_orbit, plain, text);
  if (control & 2) {
    check_packed(second_path, entry.second_packing(text.data, text.size, entry.file_name), read_orbit, plain, text);
  }
  return 0;
}
