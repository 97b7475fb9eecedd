// Fuzz target: the SP3 orbit reader on arbitrary bytes.
//
// Input: one control byte, then the file's bytes.
//   bit 0 of the control byte: also write the bytes gzip-compressed and read
//     that file too; bit 1: the same with Unix compress (.Z). Each must read
//     exactly as the plain file, unless the bytes themselves begin with a
//     compression magic (then the plain file is a compressed file already);
//   bits 2-3: the satellite asked for: none, "L27", "G05" or "L40" (those
//     the corpus files hold).
// Invariants: the status is 0 or 1; on 0 the epochs increase strictly, every
// stored value is finite, and there are no more records than lines that
// begin with 'P'.
#include <cstdint>
#include <string>

#include "harness.hpp"
#include "orbit/sp3_reader.hpp"
#include "orbit_reader_fuzz.hpp"

namespace {

std::int64_t position_lines(const std::uint8_t* data, std::size_t size) {
  std::int64_t lines = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 'P' && (i == 0 || data[i - 1] == '\n')) ++lines;
  }
  return lines;
}

// The bytes in the Unix compress format, written by libarchive's own filter.
std::string compress_z(const std::uint8_t* data, std::size_t size) {
  return archived(data, size, "orbit.sp3", [](struct archive* a) {
    archive_write_add_filter_compress(a);
    archive_write_set_format_raw(a);
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quiet_fuzzer_arguments(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string plain_path = scratch_path("orbit.sp3");
  static const std::string gzip_path = scratch_path("orbit.sp3.gz");
  static const std::string z_path = scratch_path("orbit.sp3.Z");
  static constexpr const char* kSatellites[] = {nullptr, "L27", "G05", "L40"};
  if (size < 1) return 0;
  const std::uint8_t control = data[0];
  const std::uint8_t* bytes = data + 1;
  const std::size_t bytes_size = size - 1;
  const OrbitText text{bytes, bytes_size, begins_with_compression_magic(bytes, bytes_size),
                       position_lines(bytes, bytes_size), "P lines"};
  const char* satellite = kSatellites[(control >> 2) & 3];
  auto read_orbit = [satellite](const std::string& path) {
    return read_outcome([&](OrbitTable* orbit) { return readsp3file(orbit, path.c_str(), satellite); });
  };

  write_scratch_file(plain_path, text.data, text.size);
  const OrbitOutcome plain = read_orbit(plain_path);
  check_outcome(plain, text);
  if (control & 1) check_packed(gzip_path, gzip(text.data, text.size), read_orbit, plain, text);
  if (control & 2) check_packed(z_path, compress_z(text.data, text.size), read_orbit, plain, text);
  return 0;
}
