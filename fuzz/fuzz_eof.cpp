// Fuzz target: the EOF (Earth Explorer XML) orbit reader on arbitrary bytes.
//
// Input: one control byte, then the file's bytes.
//   bit 0 of the control byte: also write the bytes gzip-compressed and read
//     that file too; bit 1: the same as the one member "orbit.EOF" of a zip
//     archive. Each must read exactly as the plain file, unless the bytes
//     themselves begin with a compression or zip magic (then the plain file
//     is a packed file already).
// Invariants: the status is 0 or 1; on 0 the epochs increase strictly, every
// stored value is finite, and there are no more records than "<OSV" in the
// bytes; no file stays open.
#include <cstdint>
#include <cstring>
#include <string>

#include "harness.hpp"
#include "orbit/eof_reader.hpp"
#include "orbit_reader_fuzz.hpp"

namespace {

OrbitOutcome read_orbit(const std::string& path) {
  const int descriptors = open_descriptors();
  const OrbitOutcome o = read_outcome([&](OrbitTable* orbit) { return readeoffile(orbit, path.c_str()); });
  FUZZ_CHECK(open_descriptors() == descriptors, "a file left open");
  return o;
}

std::int64_t record_tags(const std::uint8_t* data, std::size_t size) {
  std::int64_t tags = 0;
  for (std::size_t i = 0; i + 4 <= size; ++i) {
    if (std::memcmp(data + i, "<OSV", 4) == 0) ++tags;
  }
  return tags;
}

// The EOF reader unpacks a zip archive as well as the compressions.
bool begins_with_packing_magic(const std::uint8_t* data, std::size_t size) {
  if (size >= 2 && data[0] == 'P' && data[1] == 'K') return true;  // zip
  return begins_with_compression_magic(data, size);
}

// The bytes as the one member "orbit.EOF" of a zip archive (deflated).
std::string zip_member(const std::uint8_t* data, std::size_t size) {
  return archived(data, size, "orbit.EOF", [](struct archive* a) { archive_write_set_format_zip(a); });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quiet_fuzzer_arguments(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string plain_path = scratch_path("orbit.EOF");
  static const std::string gzip_path = scratch_path("orbit.EOF.gz");
  static const std::string zip_path = scratch_path("orbit.EOF.zip");
  if (size < 1) return 0;
  const std::uint8_t control = data[0];
  const std::uint8_t* bytes = data + 1;
  const std::size_t bytes_size = size - 1;
  const OrbitText text{bytes, bytes_size, begins_with_packing_magic(bytes, bytes_size), record_tags(bytes, bytes_size),
                       "<OSV tags"};

  write_scratch_file(plain_path, text.data, text.size);
  const OrbitOutcome plain = read_orbit(plain_path);
  check_outcome(plain, text);
  if (control & 1) check_packed(gzip_path, gzip(text.data, text.size), read_orbit, plain, text);
  if (control & 2) check_packed(zip_path, zip_member(text.data, text.size), read_orbit, plain, text);
  return 0;
}
