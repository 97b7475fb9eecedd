// The SP3 reader on the fixtures of tests/fixtures/sp3/: excerpts of real
// files (their provenance in that folder's README) and hand-written files for
// the time systems and layouts no real file shows. Epochs are checked
// against the calendar, positions against the file's kilometres.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "captured_read.hpp"
#include "gps_midnights.hpp"
#include "orbit/orbit_table.hpp"
#include "orbit/sp3_reader.hpp"
#include "orbit_format_runs.hpp"
#include "run_tool.hpp"

namespace {

using quelmar_test::fixture_path;
using quelmar_test::read_orbit_fixture;
using quelmar_test::k20080830;
using quelmar_test::k20181224;
using quelmar_test::k20160516;
using quelmar_test::k20170101;
using quelmar_test::k20200601;
using quelmar_test::k20220101;

using ReadResult = quelmar_test::CapturedRead;

ReadResult read_sp3(const std::string& path, const char* satellite = nullptr) {
  return quelmar_test::captured_format_read(quelmar_test::orbit_format_named("sp3"), path, satellite);
}

TEST(ReadSp3, RealTaiFilesGiveGpsEpochsAndMetres) {
  const ReadResult r = read_orbit_fixture("sp3", "ja2_tai_20min.sp3");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "*** SUCCESS reading SP3 file. 20 records\n");
  EXPECT_EQ(r.err, "");
  ASSERT_EQ(r.orbit.size(), 20);
  // *  2008  8 30 21  0  0.00000000 (TAI), then every 60 s.
  EXPECT_EQ(r.orbit.t[0], k20080830 + 21 * 3600 - 19);
  EXPECT_EQ(r.orbit.t[19], k20080830 + 21 * 3600 + 19 * 60 - 19);
  // PL27   4568.999996  -1248.011684  -6092.098073 999999.999999
  EXPECT_EQ(r.orbit.x[0], 4568.999996 * 1000);
  EXPECT_EQ(r.orbit.y[0], -1248.011684 * 1000);
  EXPECT_EQ(r.orbit.z[0], -6092.098073 * 1000);

  for (const char* name : {"topex_tai_20min.sp3", "s3a_tai_20min.sp3"}) {
    const ReadResult s = read_orbit_fixture("sp3", name);
    EXPECT_EQ(s.status, 0) << name << s.err;
    EXPECT_EQ(s.out, "*** SUCCESS reading SP3 file. " + std::to_string(s.orbit.size()) + " records\n");
    EXPECT_GE(s.orbit.size(), 20);
  }
}

TEST(ReadSp3, SatelliteChoiceAndMissingPositions) {
  // L27 has no position at the fourth epoch, L39 none at the third.
  const ReadResult l27 = read_orbit_fixture("sp3", "gps_three_sats.sp3", "L27");
  ASSERT_EQ(l27.status, 0) << l27.err;
  EXPECT_EQ(l27.out, "*** SUCCESS reading SP3 file. 4 records\n");
  EXPECT_EQ(l27.orbit.t, (std::vector<double>{k20160516, k20160516 + 30, k20160516 + 60, k20160516 + 120}));
  const ReadResult l39 = read_orbit_fixture("sp3", "gps_three_sats.sp3", "L39");
  ASSERT_EQ(l39.status, 0) << l39.err;
  EXPECT_EQ(l39.orbit.t, (std::vector<double>{k20160516, k20160516 + 30, k20160516 + 90, k20160516 + 120}));
  EXPECT_EQ(l39.orbit.x[0], -4568.999996 * 1000);
  const ReadResult g05 = read_orbit_fixture("sp3", "gps_three_sats.sp3", "G05");
  ASSERT_EQ(g05.status, 0) << g05.err;
  EXPECT_EQ(g05.orbit.size(), 5);
  EXPECT_EQ(g05.orbit.x[0], -1248.011684 * 1000);
  // Old-style identifiers: a blank system letter is GPS.
  EXPECT_EQ(read_orbit_fixture("sp3", "gps_three_sats.sp3", "  5").orbit.size(), 5);
  EXPECT_EQ(read_orbit_fixture("sp3", "gps_three_sats.sp3", " 05").orbit.size(), 5);

  // A one-satellite file needs no choice, but a wrong one is refused.
  EXPECT_EQ(read_orbit_fixture("sp3", "ja2_tai_20min.sp3", "L27").status, 0);
  const ReadResult wrong = read_orbit_fixture("sp3", "ja2_tai_20min.sp3", "L74");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.out, "");
}

TEST(ReadSp3, UtcAcrossALeapSecond) {
  // 23:59:00, 23:59:30, 23:59:60, 00:00:00, 00:00:30 UTC on 2016-12-31/2017-01-01.
  const ReadResult r = read_orbit_fixture("sp3", "utc_leap_second.sp3");
  ASSERT_EQ(r.status, 0) << r.err;
  const double last_utc_minute = k20170101 - 60 + 36 - 19;  // 23:59:00 UTC, TAI - UTC = 36 s
  EXPECT_EQ(r.orbit.t, (std::vector<double>{last_utc_minute, last_utc_minute + 30, last_utc_minute + 60,
                                            last_utc_minute + 61, last_utc_minute + 91}));
}

TEST(ReadSp3, BeidouTimeWithFractionalSeconds) {
  const ReadResult r = read_orbit_fixture("sp3", "bdt_fraction.sp3");
  ASSERT_EQ(r.status, 0) << r.err;
  const double noon = k20200601 + 12 * 3600 + 14;  // BDT + 14 s
  EXPECT_EQ(r.orbit.t, (std::vector<double>{noon + 0.5, noon + 30.5, noon + 60.5}));
}

TEST(ReadSp3, Sp3dWithLongSatelliteListAndComments) {
  const ReadResult several = read_orbit_fixture("sp3", "sp3d_long_header.sp3");
  EXPECT_EQ(several.status, 1);
  EXPECT_EQ(several.err.substr(0, 7), "ERROR: ");
  EXPECT_NE(several.err.find("holds several satellites (G01 G02 "), std::string::npos);
  EXPECT_NE(several.err.find(" C26 L40): choose one with -sat\n"), std::string::npos);

  const ReadResult l40 = read_orbit_fixture("sp3", "sp3d_long_header.sp3", "L40");
  ASSERT_EQ(l40.status, 0) << l40.err;
  EXPECT_EQ(l40.orbit.t, (std::vector<double>{k20220101, k20220101 + 30, k20220101 + 60, k20220101 + 90}));
  EXPECT_EQ(l40.orbit.x[0], 4568.999996 * 1000);
  const ReadResult e36 = read_orbit_fixture("sp3", "sp3d_long_header.sp3", "E36");
  ASSERT_EQ(e36.status, 0) << e36.err;
  EXPECT_EQ(e36.orbit.x[0], -4568.999996 * 1000);
  // Listed but without records: an empty table, which the comparison then reports.
  const ReadResult r12 = read_orbit_fixture("sp3", "sp3d_long_header.sp3", "R12");
  EXPECT_EQ(r12.status, 0);
  EXPECT_EQ(r12.out, "*** SUCCESS reading SP3 file. 0 records\n");
}

// Ten days at 60 s: far more records than the pos_vek reader's limit.
TEST(ReadSp3, NoRecordLimit) {
  std::string text =
      "#cP2024  3  1  0  0  0.00000000   40000 ORBIT IGS14 FIT  TST\n"
      "## 2303 432000.00000000    60.00000000 60370 0.0000000000000\n"
      "+    1   L39\n"
      "%c L  cc GPS ccc cccc cccc cccc cccc ccccc ccccc ccccc ccccc\n";
  char line[128];
  for (int i = 0; i < 40000; ++i) {
    std::snprintf(line, sizeof line, "*  2024  3 %2d %2d %2d  0.00000000\nPL39%14.6f%14.6f%14.6f%14.6f\n",
                  1 + i / 1440, i / 60 % 24, i % 60, 7000.0, 0.001 * i, 1.0, 999999.999999);
    text += line;
  }
  text += "EOF\n";
  quelmar_test::TempDir dir;
  const ReadResult r = read_sp3(dir.write("long.sp3", text).string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.orbit.size(), 40000);
  EXPECT_EQ(r.orbit.t[39999] - r.orbit.t[0], 39999 * 60.0);
}

// Who made the orbit, from the first line and the comment lines, without
// the filler the writers put in the comment lines they leave unused.
TEST(ReadSp3, ProvenanceOfTheRealFiles) {
  OrbitFacts ja2;
  const ReadResult r = quelmar_test::read_orbit_fixture("sp3", "ja2_tai_20min.sp3", nullptr, &ja2);
  ASSERT_EQ(r.status, 0) << r.err;
  // #cV2008  8 30 21  0  0.00000000    5406 DORIS ITR05 FIT  LCA
  // /* CNES/CLS - TOULOUSE, FRANCE ccccc ccccc ccccc ccccc ccccc
  // /* CCCCCCCCCCCCCC Contact : Laurent SOUDARIN CCCCCCCCCCCCCCC
  // and two lines of C alone.
  EXPECT_EQ(ja2.provenance, (OrbitProvenance{{"data_used", "DORIS"},
                                        {"coordinate_system", "ITR05"},
                                        {"orbit_type", "FIT"},
                                        {"agency", "LCA"},
                                        {"comment", "CNES/CLS - TOULOUSE, FRANCE"},
                                        {"comment", "Contact : Laurent SOUDARIN"}}));
  OrbitFacts s3a;
  EXPECT_EQ(quelmar_test::read_orbit_fixture("sp3", "s3a_tai_20min.sp3", nullptr, &s3a).status, 0);
  EXPECT_EQ(s3a.provenance, (OrbitProvenance{{"data_used", "ORBIT"},
                                        {"coordinate_system", "ITRF"},
                                        {"orbit_type", "FIT"},
                                        {"agency", "CNES"}}));
}

// Positions in fields wider than the format's F14.6 (F15.7: the real
// Sentinel-3A excerpt with a decimal 0 added to each coordinate) read as
// the excerpt itself, bit for bit.
TEST(ReadSp3, WiderFieldsReadAsTheFormatsColumns) {
  const ReadResult plain = read_orbit_fixture("sp3", "s3a_tai_20min.sp3");
  quelmar_test::expect_same_read(read_orbit_fixture("sp3", "s3a_wide_fields.sp3"), plain);
}

// An SP3-d file as newer producers write it: 0.1 mm positions in F15.7,
// epochs at 13.5 s past the minute from the first one on, velocity records,
// comment lines that name the standard and the frame.
TEST(ReadSp3, FileAsProducedWithOddSecondsAndTenthsOfMillimetres) {
  OrbitFacts facts;
  const ReadResult r = quelmar_test::read_orbit_fixture("sp3", "s3a_as_produced.sp3", nullptr, &facts);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "*** SUCCESS reading SP3 file. 20 records\n");
  ASSERT_EQ(r.orbit.size(), 20);
  // *  2018 12 24 21 56 13.50000000 (TAI): GPS 21:55:54, then the half second.
  EXPECT_EQ(r.orbit.t[0], (k20181224 + 21 * 3600 + 55 * 60 + 54) + 0.5);
  EXPECT_EQ(r.orbit.t[19], (k20181224 + 22 * 3600 + 14 * 60 + 54) + 0.5);
  // PL74  -4380.4088263    769.4138681  -5647.1734826 999999.999999
  EXPECT_EQ(r.orbit.x[0], -4380.4088263 * 1000);
  EXPECT_EQ(r.orbit.y[0], 769.4138681 * 1000);
  EXPECT_EQ(r.orbit.z[0], -5647.1734826 * 1000);
  // PL74  -4014.8457100 ...: the real -4014.845710 with a 0 added.
  EXPECT_EQ(r.orbit.x[1], -4014.845710 * 1000);
  EXPECT_EQ(facts.provenance, (OrbitProvenance{{"data_used", "ORBIT"},
                                          {"coordinate_system", "ITRF"},
                                          {"orbit_type", "FIT"},
                                          {"agency", "CNES"},
                                          {"comment", "SENTINEL-3A PRECISE ORBIT EPHEMERIS (POE), CNES"},
                                          {"comment", "STANDARD: GDR-F; REFERENCE FRAME: ITRF2014"},
                                          {"comment", "POSITIONS OF THE CENTRE OF MASS, 0.1 MM RESOLUTION"}}));
}

}  // namespace
