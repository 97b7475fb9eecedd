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
#include <archive.h>
#include <archive_entry.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "harness.hpp"
#include "orbit/eof_reader.hpp"
#include "orbit/orbit_table.hpp"

namespace {

struct Outcome {
  int status = -1;
  std::vector<double> t, x, y, z;  // the stored records on success
  bool operator==(const Outcome&) const = default;
};

Outcome read_orbit(const std::string& path) {
  const int descriptors = open_descriptors();
  OrbitTable orbit;
  Outcome o;
  o.status = readeoffile(&orbit, path.c_str());
  FUZZ_CHECK(open_descriptors() == descriptors, "a file left open");
  if (o.status == 0) {
    o.t = orbit.t;
    o.x = orbit.x;
    o.y = orbit.y;
    o.z = orbit.z;
  }
  return o;
}

std::int64_t record_tags(const std::uint8_t* data, std::size_t size) {
  std::int64_t tags = 0;
  for (std::size_t i = 0; i + 4 <= size; ++i) {
    if (std::memcmp(data + i, "<OSV", 4) == 0) ++tags;
  }
  return tags;
}

bool begins_with_packing_magic(const std::uint8_t* data, std::size_t size) {
  if (size >= 2 && data[0] == 0x1f && (data[1] == 0x8b || data[1] == 0x9d)) return true;
  if (size >= 3 && data[0] == 'B' && data[1] == 'Z' && data[2] == 'h') return true;
  if (size >= 2 && data[0] == 'P' && data[1] == 'K') return true;  // zip
  return size >= 6 && data[0] == 0xfd && data[1] == '7' && data[2] == 'z' && data[3] == 'X' && data[4] == 'Z';
}

// The bytes as the one member "orbit.EOF" of a zip archive (deflated),
// written by libarchive.
std::string zip_member(const std::uint8_t* data, std::size_t size) {
  std::string out(2 * size + 4096, '\0');
  std::size_t used = 0;
  struct archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  archive_write_set_bytes_in_last_block(a, 1);
  FUZZ_CHECK(archive_write_open_memory(a, out.data(), out.size(), &used) == ARCHIVE_OK, archive_error_string(a));
  struct archive_entry* entry = archive_entry_new();
  archive_entry_set_pathname(entry, "orbit.EOF");
  archive_entry_set_filetype(entry, AE_IFREG);
  archive_entry_set_perm(entry, 0644);
  archive_entry_set_size(entry, static_cast<la_int64_t>(size));
  FUZZ_CHECK(archive_write_header(a, entry) == ARCHIVE_OK, archive_error_string(a));
  if (size > 0)
    FUZZ_CHECK(archive_write_data(a, data, size) == static_cast<la_ssize_t>(size), archive_error_string(a));
  FUZZ_CHECK(archive_write_close(a) == ARCHIVE_OK, archive_error_string(a));
  archive_entry_free(entry);
  archive_write_free(a);
  out.resize(used);
  return out;
}

void check_outcome(const Outcome& o, const std::uint8_t* text, std::size_t size) {
  FUZZ_CHECK(o.status == 0 || o.status == 1, "status " + std::to_string(o.status));
  if (o.status == 1) return;
  for (std::size_t r = 0; r < o.t.size(); ++r) {
    FUZZ_CHECK(std::isfinite(o.t[r]) && std::isfinite(o.x[r]) && std::isfinite(o.y[r]) && std::isfinite(o.z[r]),
               "record " + std::to_string(r));
    if (r > 0) FUZZ_CHECK(o.t[r] > o.t[r - 1], "epoch of record " + std::to_string(r));
  }
  if (!begins_with_packing_magic(text, size))
    FUZZ_CHECK(static_cast<std::int64_t>(o.t.size()) <= record_tags(text, size), "more records than <OSV tags");
}

void check_packed(const std::string& path, const std::string& packed, const Outcome& plain, const std::uint8_t* text,
                  std::size_t size) {
  write_scratch_file(path, reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size());
  const Outcome unpacked = read_orbit(path);
  check_outcome(unpacked, text, size);
  if (!begins_with_packing_magic(text, size))
    FUZZ_CHECK(unpacked == plain, "the packed file " + path + " reads otherwise than its text");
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
  const std::uint8_t* text = data + 1;
  const std::size_t text_size = size - 1;

  write_scratch_file(plain_path, text, text_size);
  const Outcome plain = read_orbit(plain_path);
  check_outcome(plain, text, text_size);
  if (control & 1) check_packed(gzip_path, gzip(text, text_size), plain, text, text_size);
  if (control & 2) check_packed(zip_path, zip_member(text, text_size), plain, text, text_size);
  return 0;
}
