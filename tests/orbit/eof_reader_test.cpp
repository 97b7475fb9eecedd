// The EOF reader on the fixtures of tests/fixtures/eof/: excerpts of real
// files (their provenance in that folder's README) and hand-written files
// for UTC alone and the leap second. Epochs are checked against the
// calendar, positions against the file's metres; the forms a file comes in
// (declarations, line ends, layout, compression, zip) must read alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "captured_read.hpp"
#include "gps_midnights.hpp"
#include "orbit/eof_reader.hpp"
#include "orbit/orbit_table.hpp"
#include "orbit_format_runs.hpp"
#include "run_tool.hpp"

namespace {

using quelmar_test::fixture_path;
using quelmar_test::read_orbit_fixture;
using quelmar_test::k20170101;
using quelmar_test::k20220828;
using quelmar_test::k20230823;
using quelmar_test::read_fixture;
using quelmar_test::run_program;
using quelmar_test::TempDir;

using ReadResult = quelmar_test::CapturedRead;

ReadResult read_eof(const std::string& path) {
  return quelmar_test::captured_format_read(quelmar_test::orbit_format_named("eof"), path);
}

TEST(ReadEof, RealRestitutedOrbitGivesGpsEpochsAndMetres) {
  const ReadResult r = read_orbit_fixture("eof", "s1a_resorb_10min.EOF");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "*** SUCCESS reading EOF file. 60 records\n");
  EXPECT_EQ(r.err, "");
  ASSERT_EQ(r.orbit.size(), 60);
  // TAI=2023-08-23T12:32:16.035127: GPS 12:31:57 and the fraction added last.
  EXPECT_EQ(r.orbit.t[0], (k20230823 + 12 * 3600 + 31 * 60 + 57) + 0.035127);
  EXPECT_EQ(r.orbit.x[0], 923782.276306);
  EXPECT_EQ(r.orbit.y[0], 7016372.549440);
  EXPECT_EQ(r.orbit.z[0], -39701.370546);
  // The last: TAI=2023-08-23T12:42:06.035127.
  EXPECT_EQ(r.orbit.t[59], (k20230823 + 12 * 3600 + 41 * 60 + 47) + 0.035127);
  for (int i = 1; i < r.orbit.size(); ++i) EXPECT_NEAR(r.orbit.t[i] - r.orbit.t[i - 1], 10.0, 1e-6) << i;
}

TEST(ReadEof, RealPreciseOrbitAcrossAnOrbitNumberChange) {
  const ReadResult r = read_orbit_fixture("eof", "s1a_poeorb_orbit_change.EOF");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "*** SUCCESS reading EOF file. 6 records\n");
  ASSERT_EQ(r.orbit.size(), 6);
  // TAI=2022-08-28T04:18:09.000000.
  EXPECT_EQ(r.orbit.t[0], k20220828 + 4 * 3600 + 17 * 60 + 50);
  EXPECT_EQ(r.orbit.x[0], -6348568.616817);
  EXPECT_EQ(r.orbit.t[5], k20220828 + 4 * 3600 + 18 * 60 + 40);
}

TEST(ReadEof, UtcAloneGoesThroughTheLeapSecondTable) {
  const ReadResult both = read_orbit_fixture("eof", "s1a_resorb_10min.EOF");
  ASSERT_EQ(both.status, 0) << both.err;
  ASSERT_GE(both.orbit.size(), 4);
  const ReadResult utc = read_orbit_fixture("eof", "utc_only.EOF");
  ASSERT_EQ(utc.status, 0) << utc.err;
  EXPECT_EQ(utc.out, "*** SUCCESS reading EOF file. 4 records\n");
  ASSERT_EQ(utc.orbit.size(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(utc.orbit.t[i], both.orbit.t[i]) << i;
    EXPECT_EQ(utc.orbit.x[i], both.orbit.x[i]) << i;
  }
}

TEST(ReadEof, LeapSecondInsideTheFile) {
  // UTC 23:59:58.5, 23:59:59.5, 23:59:60.5, 00:00:00.5, 00:00:01.5 across
  // the end of 2016: one second apart in GPS time, with TAI= or without.
  for (const char* name : {"leap_second.EOF", "leap_second_utc_only.EOF"}) {
    SCOPED_TRACE(name);
    const ReadResult r = read_orbit_fixture("eof", name);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.orbit.size(), 5);
    // TAI=2017-01-01T00:00:34.5 is GPS 00:00:15.5.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.orbit.t[i], (k20170101 + 15 + i) + 0.5) << i;
  }
}

// Text edits of the precise-orbit excerpt that must not change what is read.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

TEST(ReadEof, EveryFormOfTheFileReadsAlike) {
  const ReadResult plain = read_orbit_fixture("eof", "s1a_poeorb_orbit_change.EOF");
  ASSERT_EQ(plain.status, 0);
  const std::string text = read_fixture("eof/s1a_poeorb_orbit_change.EOF");
  const std::string bare = "<?xml version=\"1.0\" ?>\n";
  ASSERT_TRUE(text.starts_with(bare));
  const std::string body = text.substr(bare.size());
  struct Form {
    const char* name;
    std::string text;
    std::string packing;  // shell command making orbit.EOF from excerpt.EOF
  };
  for (const Form& f : {
           Form{"full_declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n" + body, ""},
           Form{"no_declaration", body, ""},
           Form{"crlf", replaced(text, "\n", "\r\n"), ""},
           Form{"one_line", replaced(replaced(text, "\n", ""), "  ", ""), ""},
           Form{"blanks_around_values", replaced(replaced(text, "\">", "\">\n  "), "</X>", " \t</X>"), ""},
           Form{"gzip", text, "gzip -c excerpt.EOF > orbit.EOF"},
           Form{"bzip2", text, "bzip2 -c excerpt.EOF > orbit.EOF"},
           Form{"xz", text, "xz -c excerpt.EOF > orbit.EOF"},
           Form{"zip", text, "zip -q orbit.EOF excerpt.EOF"},
           Form{"zip_with_a_readme", text, "echo hello > README && zip -q orbit.EOF README excerpt.EOF"},
       }) {
    SCOPED_TRACE(f.name);
    TempDir dir;
    dir.write("excerpt.EOF", f.text);
    const std::string packing = f.packing.empty() ? "cp excerpt.EOF orbit.EOF" : f.packing;
    ASSERT_EQ(run_program("/bin/sh", {"-c", packing}, dir.path()).status, 0);
    quelmar_test::expect_same_read(read_eof((dir.path() / "orbit.EOF").string()), plain);
  }
}

// The newer root <Earth_Observation_File> in the default namespace the
// files declare, and every element under a declared prefix, read as the
// excerpt they were made from: records, satellite, class and provenance.
TEST(ReadEof, NewerRootAndNamespacesReadAsThePlainFile) {
  OrbitFacts plain_facts;
  const ReadResult plain =
      quelmar_test::read_orbit_fixture("eof", "s1a_poeorb_orbit_change.EOF", nullptr, &plain_facts);
  ASSERT_EQ(plain.status, 0) << plain.err;
  const OrbitProvenance expected = {
      {"file_name", "S1A_OPER_AUX_POEORB_OPOD_20220917T081749_V20220827T225942_20220829T005942"},
      {"file_description", "Precise Orbit Ephemerides (POE) Orbit File"},
      {"mission", "Sentinel-1A"},
      {"file_class", "OPER"},
      {"file_type", "AUX_POEORB"},
      {"validity_start", "UTC=2022-08-27T22:59:42"},
      {"validity_stop", "UTC=2022-08-29T00:59:42"},
      {"file_version", "0001"},
      {"system", "OPOD"},
      {"creator", "OPOD"},
      {"creator_version", "1.11.7"},
      {"creation_date", "UTC=2022-09-17T08:17:49"},
  };
  EXPECT_EQ(plain_facts.provenance, expected);
  EXPECT_EQ(plain_facts.satellites, std::vector<std::string>{"Sentinel-1A"});
  EXPECT_EQ(plain_facts.stated_class, "AUX_POEORB");
  for (const char* name : {"s1a_poeorb_observation_file.EOF", "s1a_poeorb_prefixed.EOF"}) {
    SCOPED_TRACE(name);
    OrbitFacts facts;
    const ReadResult r = quelmar_test::read_orbit_fixture("eof", name, nullptr, &facts);
    quelmar_test::expect_same_read(r, plain);
    EXPECT_EQ(facts.provenance, expected);
    EXPECT_EQ(facts.satellites, plain_facts.satellites);
    EXPECT_EQ(facts.stated_class, plain_facts.stated_class);
  }
}

// The CryoSat-2 sample, a simulated pre-launch file: its declaration
// (`version ="1.0"`) and header read, and its records are refused, for their
// UTC times are TAI - 33 s where TAI - UTC was 34 s in 2010.
TEST(ReadEof, SimulatedCryosatFileIsReadUpToItsWrongUtcTimes) {
  OrbitFacts facts;
  const ReadResult r = quelmar_test::read_orbit_fixture("eof", "cs_orbdop_simulated.EEF", nullptr, &facts);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "ERROR: TAI and UTC are 33.000000 s apart, not TAI - UTC = 34 s in record 1 at line 30 of file " +
                       fixture_path("eof/cs_orbdop_simulated.EEF").string() + "\n");
  EXPECT_EQ(facts.satellites, std::vector<std::string>{"CryoSat"});
  EXPECT_EQ(facts.stated_class, "AUX_ORBDOP");
  ASSERT_GE(facts.provenance.size(), 3u);
  EXPECT_EQ(facts.provenance.back(), (std::pair<std::string, std::string>{"creation_date", "UTC=2009-08-12T08:31:20"}));
}

}  // namespace
