// One call of an orbit reader with what it writes captured, for the tests
// that compare a reader's messages whole.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "orbit/orbit_format.hpp"
#include "orbit/orbit_table.hpp"

namespace quelmar_test {

// The reader's status, its standard output and error, byte for byte, and the
// table it filled (as the reader left it, on failure too).
struct CapturedRead {
  int status = -1;
  std::string out;
  std::string err;
  OrbitTable orbit;
};

// Calls `read(&orbit)`, a reader of the orbit table returning its status,
// with standard output and error captured.
template <typename Read>
CapturedRead captured_read(Read read) {
  CapturedRead r;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  r.status = read(&r.orbit);
  r.out = testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

// Reads the file `path` through `format`'s reader (OrbitFormat::read), the
// satellite `satellite` of it (null: the format's default), with standard
// output and error captured; what the reader tells besides the records goes
// to `*facts` when `facts` is not null.
inline CapturedRead captured_format_read(const OrbitFormat& format, const std::string& path,
                                         const char* satellite = nullptr, OrbitFacts* facts = nullptr) {
  return captured_read([&](OrbitTable* orbit) {
    OrbitFacts own;
    return format.read(orbit, path.c_str(), OrbitRequest{satellite}, facts != nullptr ? facts : &own);
  });
}

// The fixture tests/fixtures/FORMAT/`name`, FORMAT being the json_name of
// the format whose reader reads it (orbit_format_named), read as
// captured_format_read reads a path.
CapturedRead read_orbit_fixture(const char* json_name, const std::string& name, const char* satellite = nullptr,
                                OrbitFacts* facts = nullptr);

// Expects `r` to be a successful read of the same records, with the same
// standard output, as `plain`.
inline void expect_same_read(const CapturedRead& r, const CapturedRead& plain) {
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, plain.out);
  EXPECT_EQ(r.orbit.t, plain.orbit.t);
  EXPECT_EQ(r.orbit.x, plain.orbit.x);
  EXPECT_EQ(r.orbit.y, plain.orbit.y);
  EXPECT_EQ(r.orbit.z, plain.orbit.z);
}

}  // namespace quelmar_test
