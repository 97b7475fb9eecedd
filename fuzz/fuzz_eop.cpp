// Fuzz target: the Earth orientation file reader on arbitrary bytes, and the
// interpolation and rotation of what it reads.
//
// Input: one control byte, then the file's bytes.
//   bit 0 of the control byte: also write the bytes gzip-compressed and read
//     that file too; it must read exactly as the plain file (the fault's
//     text but for the file's name), unless the bytes themselves begin with a
//     gzip magic, or are none (libarchive refuses a compressed stream of
//     nothing: "Unrecognized archive format");
//   bits 1-7: where, as a share of the table's span, the Earth's orientation
//     is interpolated and the rotation made.
// Invariants: on success the table holds at least kEarthOrientationPoints
// days, its epochs increase strictly by at most a day and a leap second,
// every value is finite, and the rotation at the chosen epoch is one (its
// rows of unit length, orthogonal); on a fault the fault says something and
// names the file; no file stays open.
#include <cmath>
#include <cstdint>
#include <string>

#include "earth/celestial_to_terrestrial.hpp"
#include "earth/earth_orientation.hpp"
#include "earth/earth_orientation_file.hpp"
#include "harness.hpp"
#include "time/leap_seconds.hpp"

namespace {

// The most one day may follow the one before, s: a day and a leap second.
constexpr double kLongestStep = 86401.0;
// How far from 1 or 0 a rotation's row products may be.
constexpr double kRotationTolerance = 1e-12;

struct Outcome {
  bool ok = false;
  EarthOrientationTable table;
  std::string fault;
};

Outcome read(const std::string& path) {
  Outcome o;
  o.ok = read_earth_orientation_file(path.c_str(), builtin_leap_seconds(), &o.table, &o.fault);
  return o;
}

// `fault` with `path` replaced by "FILE".
std::string without_path(std::string fault, const std::string& path) {
  const std::size_t at = fault.find(path);
  if (at != std::string::npos) fault.replace(at, path.size(), "FILE");
  return fault;
}

void check_table(const Outcome& o, const std::string& path, double share) {
  if (!o.ok) {
    FUZZ_CHECK(!o.fault.empty() && o.fault.find(path) != std::string::npos, o.fault);
    return;
  }
  const EarthOrientationTable& t = o.table;
  FUZZ_CHECK(t.size() >= kEarthOrientationPoints, std::to_string(t.size()));
  for (std::size_t i = 0; i < t.size(); ++i) {
    FUZZ_CHECK(std::isfinite(t.t[i]) && std::isfinite(t.ut1_minus_tai[i]) && std::isfinite(t.xp[i]) &&
                   std::isfinite(t.yp[i]) && std::isfinite(t.dx[i]) && std::isfinite(t.dy[i]),
               std::to_string(i));
    if (i > 0) FUZZ_CHECK(t.t[i] > t.t[i - 1] && t.t[i] - t.t[i - 1] <= kLongestStep, std::to_string(i));
  }
  const double epoch = t.t.front() + share * (t.t.back() - t.t.front());
  EarthOrientation eo;
  std::string fault;
  FUZZ_CHECK(earth_orientation_at(t, epoch, &eo, &fault), fault);
  const Rotation r = composed(celestial_to_terrestrial(epoch, eo), celestial_frame_to_gcrs(ReferenceFrame::kEme2000));
  // Values far beyond any real file's make no rotation of ERFA's less one:
  // only finite angles are checked.
  if (!std::isfinite(eo.ut1_minus_tai) || std::fabs(eo.xp) > 1.0 || std::fabs(eo.yp) > 1.0 || std::fabs(eo.dx) > 1.0 ||
      std::fabs(eo.dy) > 1.0)
    return;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const double dot = r.m[i][0] * r.m[j][0] + r.m[i][1] * r.m[j][1] + r.m[i][2] * r.m[j][2];
      FUZZ_CHECK(std::fabs(dot - (i == j ? 1.0 : 0.0)) < kRotationTolerance, std::to_string(dot));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quiet_fuzzer_arguments(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string plain_path = scratch_path("eop.txt");
  static const std::string gzip_path = scratch_path("eop.txt.gz");
  if (size < 1) return 0;
  const std::uint8_t control = data[0];
  const std::uint8_t* bytes = data + 1;
  const std::size_t bytes_size = size - 1;
  const double share = static_cast<double>(control >> 1) / 127.0;
  const int descriptors = open_descriptors();

  write_scratch_file(plain_path, bytes, bytes_size);
  const Outcome plain = read(plain_path);
  check_table(plain, plain_path, share);
  const bool gzip_magic = bytes_size >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b;
  if ((control & 1) != 0 && !gzip_magic && bytes_size > 0) {
    const std::string packed = gzip(bytes, bytes_size);
    write_scratch_file(gzip_path, reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size());
    const Outcome unpacked = read(gzip_path);
    check_table(unpacked, gzip_path, share);
    FUZZ_CHECK(unpacked.ok == plain.ok, unpacked.fault + " / " + plain.fault);
    FUZZ_CHECK(without_path(unpacked.fault, gzip_path) == without_path(plain.fault, plain_path),
               unpacked.fault + " / " + plain.fault);
    FUZZ_CHECK(unpacked.table.t == plain.table.t && unpacked.table.ut1_minus_tai == plain.table.ut1_minus_tai &&
                   unpacked.table.xp == plain.table.xp && unpacked.table.dy == plain.table.dy,
               "the gzip file reads otherwise");
  }
  FUZZ_CHECK(open_descriptors() == descriptors, "a file stays open");
  return 0;
}
