// What the fuzz targets of the orbit readers share: the outcome
// of one read, the invariants every successful read keeps, a packed copy of
// the bytes that must read as the plain file, and the packed copy's bytes
// written by libarchive.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "harness.hpp"
#include "orbit/orbit_table.hpp"
#include "orbit_records.hpp"

// The status of one read and, on success, the records stored.
struct OrbitOutcome {
  int status = -1;
  quelmar_test::OrbitRecords records;
  bool operator==(const OrbitOutcome&) const = default;
};

// Calls `read(&orbit)`, a reader of the orbit table returning its status.
template <typename Read>
OrbitOutcome read_outcome(Read read) {
  OrbitTable orbit;
  OrbitOutcome o;
  o.status = read(&orbit);
  if (o.status == 0) o.records = quelmar_test::records_of(orbit);
  return o;
}

// The file's bytes from the fuzz input, and what bounds the records they
// can hold.
struct OrbitText {
  const std::uint8_t* data;
  std::size_t size;
  // The bytes begin with a magic the reader unpacks: the plain file is a
  // packed file already, so neither the bound below nor the comparison of
  // a packed copy with it holds.
  bool packed;
  std::int64_t most_records;  // record marks in the bytes (tags, lines)
  const char* marks;          // what those marks are, for the report
};

// True when the bytes begin with a compression magic the orbit readers
// unpack: gzip, Unix compress, bzip2 or xz.
inline bool begins_with_compression_magic(const std::uint8_t* data, std::size_t size) {
  if (size >= 2 && data[0] == 0x1f && (data[1] == 0x8b || data[1] == 0x9d)) return true;
  if (size >= 3 && data[0] == 'B' && data[1] == 'Z' && data[2] == 'h') return true;
  return size >= 6 && data[0] == 0xfd && data[1] == '7' && data[2] == 'z' && data[3] == 'X' && data[4] == 'Z';
}

// The invariants of a read: the status is 0 or 1; on 0 every stored value
// is finite, the segment starts increase within 1 ... n-1, the epochs
// increase strictly within a segment and do not decrease at a segment
// start, and there are no more records than marks in the text (unless it is
// packed already).
inline void check_outcome(const OrbitOutcome& o, const OrbitText& text) {
  FUZZ_CHECK(o.status == 0 || o.status == 1, "status " + std::to_string(o.status));
  if (o.status == 1) return;
  const quelmar_test::OrbitRecords& r = o.records;
  for (std::size_t s = 0; s < r.segment_starts.size(); ++s) {
    const std::int32_t start = r.segment_starts[s];
    FUZZ_CHECK(start >= 1 && static_cast<std::size_t>(start) < r.t.size() &&
                   (s == 0 || start > r.segment_starts[s - 1]),
               "segment start " + std::to_string(s));
  }
  std::size_t next_start = 0;
  for (std::size_t k = 0; k < r.t.size(); ++k) {
    FUZZ_CHECK(std::isfinite(r.t[k]) && std::isfinite(r.x[k]) && std::isfinite(r.y[k]) && std::isfinite(r.z[k]),
               "record " + std::to_string(k));
    const bool starts_segment =
        next_start < r.segment_starts.size() && static_cast<std::size_t>(r.segment_starts[next_start]) == k;
    if (starts_segment) ++next_start;
    if (k > 0) FUZZ_CHECK(starts_segment ? r.t[k] >= r.t[k - 1] : r.t[k] > r.t[k - 1], "epoch of record " + std::to_string(k));
  }
  if (!text.packed)
    FUZZ_CHECK(static_cast<std::int64_t>(r.t.size()) <= text.most_records,
               std::string("more records than ") + text.marks);
}

// Writes the packed bytes `packed` of `text` to `path` and reads them with
// `read(path)`: the invariants hold, and unless the text is packed already
// the outcome is the plain file's, `plain`.
template <typename Read>
void check_packed(const std::string& path, const std::string& packed, Read read, const OrbitOutcome& plain,
                  const OrbitText& text) {
  write_scratch_file(path, reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size());
  const OrbitOutcome unpacked = read(path);
  check_outcome(unpacked, text);
  if (!text.packed) FUZZ_CHECK(unpacked == plain, "the packed file " + path + " reads otherwise than its text");
}

// The `size` bytes at `data` as the one member `member` of an archive that
// libarchive writes with `format` (archive_write_set_format_zip, or
// archive_write_set_format_raw after a compression filter is added), no
// padding after it.
inline std::string archived(const std::uint8_t* data, std::size_t size, const char* member,
                            void (*format)(struct archive*)) {
  std::string out(2 * size + 4096, '\0');
  std::size_t used = 0;
  struct archive* a = archive_write_new();
  format(a);
  archive_write_set_bytes_in_last_block(a, 1);
  FUZZ_CHECK(archive_write_open_memory(a, out.data(), out.size(), &used) == ARCHIVE_OK, archive_error_string(a));
  struct archive_entry* entry = archive_entry_new();
  archive_entry_set_pathname(entry, member);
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
