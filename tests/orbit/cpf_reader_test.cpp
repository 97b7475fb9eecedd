// The CPF reader on the real CNES prediction of Jason-3 (../shared/data/orbits,
// and its two-hour excerpt tests/fixtures/cpf/jason3_2h.cne) and on
// hand-written files for what it does not show: version 1, the leap second,
// the J2000 frame. Epochs are checked against the calendar, positions against
// the file's metres, the header against its fields, all taken by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "captured_read.hpp"
#include "gps_midnights.hpp"
#include "orbit/orbit_format.hpp"
#include "orbit_format_runs.hpp"
#include "run_tool.hpp"

namespace {

using quelmar_test::fixture_path;
using quelmar_test::k20170101;
using quelmar_test::k20180613;
using quelmar_test::TempDir;

const char* const kRealSample = QUELMAR_SHARED_ORBITS "/jason3_cpf_180613_16401.cne";

using Provenance = std::vector<std::pair<std::string, std::string>>;

struct Read {
  quelmar_test::CapturedRead r;
  OrbitFacts facts;
};

Read read_cpf(const std::string& path) {
  const OrbitFormat& format = quelmar_test::orbit_format_named("cpf");
  Read read;
  read.r = quelmar_test::captured_read(
      [&](OrbitTable* orbit) { return format.read(orbit, path.c_str(), OrbitRequest{}, &read.facts); });
  return read;
}

Read read_text(const std::string& text) {
  TempDir dir;
  return read_cpf(dir.write("orbit.cpf", text).string());
}

// UTC = GPS - 18 s from 2017 on, - 17 s in the second half of 2016.
constexpr double kUtcToGps2018 = 18;

TEST(ReadCpf, RealJason3PredictionOfFiveDays) {
  if (!std::filesystem::exists(kRealSample)) GTEST_SKIP() << kRealSample << " is absent";
  const Read read = read_cpf(kRealSample);
  const quelmar_test::CapturedRead& r = read.r;
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "*** SUCCESS reading CPF file. 1801 records\n");
  EXPECT_EQ(r.err, "");
  // 2018-06-13 00:00 to 06-18 00:00 at 240 s: 5 * 360 + 1 records.
  ASSERT_EQ(r.orbit.size(), 1801);
  // Line 12: "10 0 58282      0.000000  0       6566174.663       2703003.220      -3022783.901".
  EXPECT_EQ(r.orbit.t[0], k20180613 + kUtcToGps2018);
  EXPECT_EQ(r.orbit.x[0], 6566174.663);
  EXPECT_EQ(r.orbit.y[0], 2703003.220);
  EXPECT_EQ(r.orbit.z[0], -3022783.901);
  // Line 1000: "10 0 58284  64320.000000  0      -3193870.040       1099326.861      -6937511.992".
  EXPECT_EQ(r.orbit.t[988], k20180613 + 2 * 86400 + 64320 + kUtcToGps2018);
  EXPECT_EQ(r.orbit.x[988], -3193870.040);
  EXPECT_EQ(r.orbit.y[988], 1099326.861);
  EXPECT_EQ(r.orbit.z[988], -6937511.992);
  // Line 1812, the last before 99: "10 0 58287      0.000000  0       6045281.907       1607181.391      -4519215.355".
  EXPECT_EQ(r.orbit.t[1800], k20180613 + 5 * 86400 + kUtcToGps2018);
  EXPECT_EQ(r.orbit.x[1800], 6045281.907);
  EXPECT_EQ(r.orbit.z[1800], -4519215.355);
  for (int i = 1; i < r.orbit.size(); ++i) ASSERT_EQ(r.orbit.t[i] - r.orbit.t[i - 1], 240.0) << i;

  // "H1 CPF 2 CNE 2018 6 13 6 164 1 jason3 " and
  // "H2 1600201 4379 41240 2018 6 13 0 0 0 2018 6 18 0 0 0 240 1 1 0 0 0 1".
  const OrbitFacts& f = read.facts;
  EXPECT_TRUE(f.header_read);
  EXPECT_EQ(f.satellites, std::vector<std::string>{"jason3"});
  EXPECT_EQ(f.frame, ReferenceFrame::kEarthFixed);
  EXPECT_EQ(f.provenance, (Provenance{{"source", "CNE"},
                                      {"production_date", "2018-06-13T06Z"},
                                      {"sequence", "164"},
                                      {"sub_daily_sequence", "1"},
                                      {"target", "jason3"},
                                      {"ilrs_id", "1600201"},
                                      {"sic", "4379"},
                                      {"norad_id", "41240"}}));
  const OrbitFormat& format = quelmar_test::orbit_format_named("cpf");
  EXPECT_EQ(orbit_class_of(format, f), OrbitClass::kPredicted);
  ASSERT_NE(format.satellite_of("jason3"), nullptr);
  EXPECT_STREQ(format.satellite_of("jason3")->name, "Jason-3");
}

TEST(ReadCpf, TheExcerptIsTheRealFilesFirstTwoHours) {
  if (!std::filesystem::exists(kRealSample)) GTEST_SKIP() << kRealSample << " is absent";
  const Read whole = read_cpf(kRealSample);
  const Read excerpt = read_cpf(fixture_path("cpf/jason3_2h.cne").string());
  ASSERT_EQ(excerpt.r.status, 0) << excerpt.r.err;
  ASSERT_EQ(excerpt.r.orbit.size(), 30);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(excerpt.r.orbit.t[i], whole.r.orbit.t[i]) << i;
    EXPECT_EQ(excerpt.r.orbit.x[i], whole.r.orbit.x[i]) << i;
  }
  EXPECT_EQ(excerpt.facts.provenance, whole.facts.provenance);
}

TEST(ReadCpf, VersionOneWithNotesAndSkippedRecords) {
  // Version 1: no sub-daily sequence number in H1, no target location in
  // H2; notes with a blank inside; H5, a velocity record, comments and
  // blank lines read past, tabs between fields; CR LF line ends.
  const Read read = read_text(
      "H1 CPF  1  SGF 2006 03 05 21  0641 lageos1   DE-403  test\r\n"
      "H2  7603901 1155  8820 2006 03 06 00 00 00 2006 03 07 00 00 00  300 1 1  0 0 0\r\n"
      "H5 0.2510\r\n00 a comment\r\nH9\r\n\r\n"
      "10\t0\t53800      0.00000  0  -1234567.890   7654321.098  -3456789.012\r\n"
      "20 0 53800      0.00000  0  1234.567 -2345.678 3456.789\r\n"
      "10 0 53800    300.25  0  -1334567.890   7554321.098  -3356789.012\r\n99\r\n");
  ASSERT_EQ(read.r.status, 0) << read.r.err;
  ASSERT_EQ(read.r.orbit.size(), 2);
  // MJD 53800 is 2006-03-06; TAI - UTC was 33 s: GPS = UTC + 14 s.
  const double k20060306 = 194875200;
  EXPECT_EQ(read.r.orbit.t[0], k20060306 + 14);
  EXPECT_EQ(read.r.orbit.t[1], (k20060306 + 300 + 14) + 0.25);
  EXPECT_EQ(read.r.orbit.y[1], 7554321.098);
  EXPECT_EQ(read.facts.satellites, std::vector<std::string>{"lageos1"});
  EXPECT_EQ(read.facts.provenance, (Provenance{{"source", "SGF"},
                                               {"production_date", "2006-03-05T21Z"},
                                               {"sequence", "0641"},
                                               {"target", "lageos1"},
                                               {"notes", "DE-403  test"},
                                               {"ilrs_id", "7603901"},
                                               {"sic", "1155"},
                                               {"norad_id", "8820"}}));
}

const std::string kJason2Header =
    "H1 CPF  2  CNE 2016 12 30 06 365 1 jason2\n"
    "H2 0805101 4378 33105 2016 12 31 23 55 00 2017 01 01 00 05 00 60 1 1 0 0 0 1\nH9\n";

TEST(ReadCpf, LeapSecondAtTheEndOf2016) {
  // MJD 57753 is 2016-12-31, which ends with a leap second: second of day
  // 86400.0 is 23:59:60, one second before 00:00:00. The flag names the new
  // TAI - UTC, 37 s, on records after the leap second or on its day.
  const Read read = read_text(kJason2Header +
                              "10 0 57753  86399.500000 37  7000000.000 1000.000 0.000\n"
                              "10 0 57753  86400.000000 37  7000000.000 2000.000 0.000\n"
                              "10 0 57753  86400.750000  0  7000000.000 2500.000 0.000\n"
                              "10 0 57754      0.000000 37  7000000.000 3000.000 0.000\n"
                              "10 0 57754     59.000000  0  7000000.000 4000.000 0.000\n99\n");
  ASSERT_EQ(read.r.status, 0) << read.r.err;
  ASSERT_EQ(read.r.orbit.size(), 5);
  // TAI - UTC 36 s on 2016-12-31: GPS = UTC + 17 s; 37 s after: + 18 s.
  EXPECT_EQ(read.r.orbit.t[0], (k20170101 - 1 + 17) + 0.5);
  EXPECT_EQ(read.r.orbit.t[1], k20170101 + 17);
  EXPECT_EQ(read.r.orbit.t[2], (k20170101 + 17) + 0.75);
  EXPECT_EQ(read.r.orbit.t[3], k20170101 + 18);
  EXPECT_EQ(read.r.orbit.t[4], k20170101 + 59 + 18);
}

TEST(ReadCpf, LeapSecondFlagBeforeTheStepWithinTheStatedSpan) {
  // A record of 2016-12-29 (MJD 57751) flagged with the 37 s of the leap
  // second two days later: read where H2's span holds that leap second,
  // refused where it does not.
  const std::string record = "H9\n10 0 57751      0.000000 37  7000000.000 1000.000 0.000\n99\n";
  const std::string h1 = "H1 CPF  2  CNE 2016 12 28 06 363 1 jason2\n";
  const Read within = read_text(h1 + "H2 0805101 4378 33105 2016 12 29 0 0 0 2017 1 1 0 0 0 60 1 1 0 0 0 1\n" + record);
  ASSERT_EQ(within.r.status, 0) << within.r.err;
  // TAI - UTC 36 s: GPS = UTC + 17 s.
  EXPECT_EQ(within.r.orbit.t, std::vector<double>{k20170101 - 3 * 86400 + 17});
  const Read outside = read_text(h1 + "H2 0805101 4378 33105 2016 12 29 0 0 0 2016 12 30 0 0 0 60 1 1 0 0 0 1\n" + record);
  EXPECT_EQ(outside.r.status, 1);
  EXPECT_NE(outside.r.err.find("Leap second flag 37 (field 5 of the 10 record) contradicts the leap-second table"),
            std::string::npos)
      << outside.r.err;
}

TEST(ReadCpf, MeanOfJ2000IsTheEme2000Frame) {
  const Read read = read_text(
      "H1 CPF 2 CNE 2018 6 13 6 164 1 jason3\n"
      "H2 1600201 4379 41240 2018 6 13 0 0 0 2018 6 18 0 0 0 240 1 1 2 0 0 1\nH9\n"
      "10 0 58282      0.000000  0       6566174.663       2703003.220      -3022783.901\n99\n");
  ASSERT_EQ(read.r.status, 0) << read.r.err;
  EXPECT_EQ(read.facts.frame, ReferenceFrame::kEme2000);
}

TEST(ReadCpf, EveryPackingReadsAlike) {
  const Read plain = read_cpf(fixture_path("cpf/jason3_2h.cne").string());
  ASSERT_EQ(plain.r.status, 0);
  for (const char* packing : {"gzip -c excerpt > orbit.cpf", "bzip2 -c excerpt > orbit.cpf",
                              "xz -c excerpt > orbit.cpf", "compress -c excerpt > orbit.cpf",
                              "zip -q orbit.cpf excerpt"}) {
    SCOPED_TRACE(packing);
    TempDir dir;
    std::filesystem::copy_file(fixture_path("cpf/jason3_2h.cne"), dir.path() / "excerpt");
    ASSERT_EQ(quelmar_test::run_program("/bin/sh", {"-c", packing}, dir.path()).status, 0);
    const Read r = read_cpf((dir.path() / "orbit.cpf").string());
    EXPECT_EQ(r.r.status, 0) << r.r.err;
    EXPECT_EQ(r.r.out, plain.r.out);
    EXPECT_EQ(r.r.orbit.t, plain.r.orbit.t);
    EXPECT_EQ(r.r.orbit.x, plain.r.orbit.x);
    EXPECT_EQ(r.r.orbit.z, plain.r.orbit.z);
  }
}

}  // namespace
