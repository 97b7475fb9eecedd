// Fuzz target: the pos_vek orbit reader on arbitrary bytes.
//
// Input: one control byte, then the file's bytes.
//   bit 0 of the control byte: also write the bytes gzip-compressed and read
//     that file too; it must read exactly as the plain file;
//   bit 1: cut the compressed file short (at a place taken from the second
//     byte); a gzip stream cut short must be refused;
//   bits 2-4: the record limit: 0 gives the tool's 30000, k > 0 gives k.
// Invariants: the status is 0 or 1; on 0 the count is at most the limit, the
// epochs increase strictly and every stored value is finite, and the count
// is the number of lines (ended by LF, CR LF or a lone CR) holding anything
// but white space; on 1 the count is untouched. Out-of-bounds writes past a
// small limit are ASan's to find.
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "harness.hpp"
#include "io/archive_filters.hpp"
#include "orbit/orbit_table.hpp"
#include "orbit/readposvekfile.hpp"

namespace {

constexpr std::int32_t kUntouched = -777;

struct Outcome {
  int status = -1;
  std::int32_t count = kUntouched;
  std::vector<double> t, x, y, z;  // the stored records on success
};

Outcome read_orbit(const std::string& path, std::int32_t limit) {
  OrbitTable orbit;
  Outcome o;
  o.status = readposvekfile(&orbit, path.c_str(), limit);
  // The records are the outcome only on success; a failure leaves the count untouched.
  if (o.status == 0) {
    o.count = orbit.size();
    o.t = orbit.t;
    o.x = orbit.x;
    o.y = orbit.y;
    o.z = orbit.z;
  }
  return o;
}

// Lines holding anything but C-locale white space. A line ends at LF, CR LF
// or a lone CR, as the reader's do; a last line without an end counts too.
// CR LF needs no pairing here: the empty line between CR and LF holds nothing.
std::int64_t nonblank_lines(const std::uint8_t* data, std::size_t size) {
  std::int64_t lines = 0;
  bool content = false;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n' || data[i] == '\r') {
      lines += content;
      content = false;
    } else if (!std::isspace(data[i])) {
      content = true;
    }
  }
  return lines + content;
}

void check_outcome(const Outcome& o, std::int32_t limit, const std::uint8_t* text, std::size_t size, bool plain_text) {
  FUZZ_CHECK(o.status == 0 || o.status == 1, "status " + std::to_string(o.status));
  if (o.status == 1) {
    FUZZ_CHECK(o.count == kUntouched, "count written on failure");
    return;
  }
  FUZZ_CHECK(o.count >= 0 && o.count <= limit, "count " + std::to_string(o.count));
  for (std::int32_t r = 0; r < o.count; ++r) {
    FUZZ_CHECK(std::isfinite(o.t[r]) && std::isfinite(o.x[r]) && std::isfinite(o.y[r]) && std::isfinite(o.z[r]),
               "record " + std::to_string(r));
    if (r > 0) FUZZ_CHECK(o.t[r] > o.t[r - 1], "epoch of record " + std::to_string(r));
  }
  // A file that starts with the gzip magic is read as a gzip stream, and one
  // that starts as another compressed stream through libarchive: their lines
  // are not the bytes' lines.
  if (plain_text) FUZZ_CHECK(o.count == nonblank_lines(text, size), "record count");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quiet_fuzzer_arguments(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string plain_path = scratch_path("orbit.pos");
  static const std::string packed_path = scratch_path("orbit.pos.gz");
  if (size < 1) return 0;
  const std::uint8_t control = data[0];
  const std::uint8_t* text = data + 1;
  const std::size_t text_size = size - 1;
  const int limit_choice = (control >> 2) & 7;
  const std::int32_t limit = limit_choice == 0 ? kPosvekMaxRecords : limit_choice;
  const std::string_view start(reinterpret_cast<const char*>(text), std::min(text_size, kArchiveMagicBytes));
  const bool plain_text =
      !(text_size >= 2 && text[0] == 0x1f && text[1] == 0x8b) && !starts_like_archive_compression(start);

  write_scratch_file(plain_path, text, text_size);
  const Outcome plain = read_orbit(plain_path, limit);
  check_outcome(plain, limit, text, text_size, plain_text);

  if (control & 1) {
    const std::string packed = gzip(text, text_size);
    const bool cut = (control & 2) != 0 && packed.size() > 2;
    // Cut somewhere from just after the two magic bytes to one byte short.
    const std::size_t length = cut ? 2 + (text_size > 0 ? text[0] : 0) % (packed.size() - 2) : packed.size();
    write_scratch_file(packed_path, reinterpret_cast<const std::uint8_t*>(packed.data()), length);
    const Outcome unpacked = read_orbit(packed_path, limit);
    check_outcome(unpacked, limit, text, text_size, plain_text);
    if (cut) {
      FUZZ_CHECK(unpacked.status == 1, "a cut gzip stream was read");
    } else if (plain_text) {
      FUZZ_CHECK(unpacked.status == plain.status && unpacked.count == plain.count && unpacked.t == plain.t &&
                     unpacked.x == plain.x && unpacked.y == plain.y && unpacked.z == plain.z,
                 "the gzip file reads otherwise than its text");
    }
  }
  return 0;
}
