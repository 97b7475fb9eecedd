// The Earth orientation files: the three series read from cuts of the real
// IERS 14 C04 series (tests/fixtures/earth, README.md there) and the whole
// series where Debian's python3-astropy is installed; faults a real file
// could show, each a small edit of a fixture, with the whole message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "broken_files.hpp"
#include "calendar_seconds.hpp"
#include "earth/earth_orientation_file.hpp"
#include "gzip_bytes.hpp"
#include "run_tool.hpp"
#include "time/leap_seconds.hpp"

namespace quelmar_test {
namespace {

// The real series the fixtures are cut from, where python3-astropy is installed.
const char* const kRealC04 = "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now";

// The orbit table's epoch (GPS s since 2000-01-01 12:00:00) of 0h UTC of a
// day, TAI - UTC being `tai_utc`, by the C library's calendar.
double gps_of_utc_midnight(int year, int month, int day, int tai_utc) {
  double utc = 0.0;
  EXPECT_TRUE(seconds_since_2000(year, month, day, 0, 0, 0.0, &utc));
  return utc - 43200.0 + tai_utc - 19.0;
}

struct Read {
  bool ok = false;
  EarthOrientationTable table;
  std::string fault;
};

Read read_eop(const std::filesystem::path& path) {
  Read r;
  r.ok = read_earth_orientation_file(path.c_str(), builtin_leap_seconds(), &r.table, &r.fault);
  return r;
}

// Every series, from the same 17 days of 2008 (the 20 C04 and finals2000A
// fixtures hold the 14 C04 values in their layouts), plain and gzipped.
struct SeriesCase {
  const char* fixture;
  const char* series;
};

void PrintTo(const SeriesCase& c, std::ostream* os) { *os << c.fixture; }

class EveryEarthOrientationSeries : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(EveryEarthOrientationSeries, ReadsTheSameDaysAsTheC04Series) {
  const Read r = read_eop(fixture_path(std::string("earth/") + GetParam().fixture));
  ASSERT_TRUE(r.ok) << r.fault;
  EXPECT_EQ(r.table.series, GetParam().series);
  ASSERT_EQ(r.table.size(), 17u);
  // 2008-08-22 (MJD 54700), its line by hand: x 0.297038, y 0.352262,
  // UT1-UTC -0.4607849 s, dX 0.000161, dY -0.000307 (arcsec); TAI - UTC 33 s.
  EXPECT_EQ(r.table.t[0], gps_of_utc_midnight(2008, 8, 22, 33));
  EXPECT_DOUBLE_EQ(r.table.ut1_minus_tai[0], -0.4607849 - 33.0);
  EXPECT_DOUBLE_EQ(r.table.xp[0], 0.297038);
  EXPECT_DOUBLE_EQ(r.table.yp[0], 0.352262);
  EXPECT_DOUBLE_EQ(r.table.dx[0], 0.000161);
  EXPECT_DOUBLE_EQ(r.table.dy[0], -0.000307);
  // The last, 2008-09-07 (MJD 54716): a prediction in the finals2000A file,
  // whose two days after it have no values.
  EXPECT_EQ(r.table.t[16], gps_of_utc_midnight(2008, 9, 7, 33));
  EXPECT_DOUBLE_EQ(r.table.ut1_minus_tai[16], -0.4689717 - 33.0);
  EXPECT_DOUBLE_EQ(r.table.dy[16], -0.000348);

  TempDir dir;
  const Read gzipped = read_eop(dir.write("eop.gz", gzip(read_fixture(std::string("earth/") + GetParam().fixture))));
  ASSERT_TRUE(gzipped.ok) << gzipped.fault;
  EXPECT_EQ(gzipped.table.t, r.table.t);
  EXPECT_EQ(gzipped.table.ut1_minus_tai, r.table.ut1_minus_tai);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EveryEarthOrientationSeries,
                         ::testing::Values(SeriesCase{"c04_14_2008.txt", "IERS EOP 14 C04"},
                                           SeriesCase{"c04_20_2008.txt", "IERS EOP 20 C04"},
                                           SeriesCase{"finals2000A_2008.txt", "IERS finals2000A"}),
                         [](const auto& info) {
                           std::string name = info.param.fixture;
                           return name.substr(0, name.find('.'));
                         });

TEST(EarthOrientationFile, ReadsASeriesOfValuesAtNoon) {
  // The 20 C04 series of 12h UTC: its hour 12 and its MJD ending in .50.
  std::string text = read_fixture("earth/c04_20_2008.txt");
  for (std::size_t at = 0; (at = text.find("   0  547", at)) != std::string::npos; at += 14) {
    text.replace(at, 14, "  12  547" + text.substr(at + 9, 2) + ".50");
  }
  TempDir dir;
  const Read r = read_eop(dir.write("eop.txt", text));
  ASSERT_TRUE(r.ok) << r.fault;
  ASSERT_EQ(r.table.size(), 17u);
  EXPECT_EQ(r.table.t[0], gps_of_utc_midnight(2008, 8, 22, 33) + 43200.0);
  EXPECT_EQ(r.table.t[16], gps_of_utc_midnight(2008, 9, 7, 33) + 43200.0);
}

TEST(EarthOrientationFile, ReadsFinalsFromTheirFirstCompleteDay) {
  // The first two days without dX, dY (columns 96-134 blank): the values
  // begin on the third, 2008-08-24.
  Lines lines = split_lines(read_fixture("earth/finals2000A_2008.txt"));
  for (int i = 0; i < 2; ++i) lines[i] = lines[i].substr(0, 95);
  TempDir dir;
  const Read r = read_eop(dir.write("finals.txt", joined(lines)));
  ASSERT_TRUE(r.ok) << r.fault;
  ASSERT_EQ(r.table.size(), 15u);
  EXPECT_EQ(r.table.t[0], gps_of_utc_midnight(2008, 8, 24, 33));
}

TEST(EarthOrientationFile, TakesTheLeapSecondOutOfUt1) {
  // UT1 - UTC steps from -0.4077492 s to +0.5912977 s at 2017-01-01, when
  // TAI - UTC goes from 36 s to 37 s; UT1 - TAI goes on by its daily 0.9 ms.
  const Read r = read_eop(fixture_path("earth/c04_14_2016_leap.txt"));
  ASSERT_TRUE(r.ok) << r.fault;
  std::size_t new_year = 0;
  while (r.table.t[new_year] < gps_of_utc_midnight(2017, 1, 1, 37)) ++new_year;
  ASSERT_EQ(r.table.t[new_year], gps_of_utc_midnight(2017, 1, 1, 37));
  EXPECT_DOUBLE_EQ(r.table.ut1_minus_tai[new_year - 1], -0.4077492 - 36.0);
  EXPECT_DOUBLE_EQ(r.table.ut1_minus_tai[new_year], 0.5912977 - 37.0);
  for (std::size_t i = 1; i < r.table.size(); ++i) {
    EXPECT_EQ(r.table.t[i] - r.table.t[i - 1], 86400.0 + (i == new_year ? 1.0 : 0.0)) << i;
    EXPECT_LT(std::abs(r.table.ut1_minus_tai[i] - r.table.ut1_minus_tai[i - 1]), 0.002) << i;
  }
}

TEST(EarthOrientationFile, ReadsTheWholeRealSeriesFromTheLeapSecondTable) {
  if (!std::filesystem::exists(kRealC04)) GTEST_SKIP() << kRealC04 << " is absent (python3-astropy)";
  const Read r = read_eop(kRealC04);
  ASSERT_TRUE(r.ok) << r.fault;
  EXPECT_EQ(r.table.series, "IERS EOP 14 C04");
  // 1962-01-01 to 2022-11-29; the days before 1972-01-01 (MJD 41317), where
  // TAI - UTC was no whole number of seconds, are left out.
  ASSERT_EQ(r.table.size(), 59912u - 41317u + 1u);
  EXPECT_EQ(r.table.t.front(), gps_of_utc_midnight(1972, 1, 1, 10));
  EXPECT_EQ(r.table.t.back(), gps_of_utc_midnight(2022, 11, 29, 37));
  // 2022-11-29 by hand: UT1-UTC -0.0192085 s, x 0.149881, dY -0.000070.
  EXPECT_DOUBLE_EQ(r.table.ut1_minus_tai.back(), -0.0192085 - 37.0);
  EXPECT_DOUBLE_EQ(r.table.xp.back(), 0.149881);
  EXPECT_DOUBLE_EQ(r.table.dy.back(), -0.000070);
}

// One broken file: the fixture it is made from, its lines from `line` (from
// 1) replaced by `texts` (no texts: the file cut before `line`), and the
// whole fault, in which FILE stands for the file's path.
struct BrokenEop {
  const char* name;
  const char* fixture;
  int line;
  Lines texts;
  std::string fault;
};

void PrintTo(const BrokenEop& c, std::ostream* os) { *os << c.name; }

class BrokenEarthOrientationFiles : public ::testing::TestWithParam<BrokenEop> {};

TEST_P(BrokenEarthOrientationFiles, AreRefusedWithFileLineAndField) {
  const BrokenEop& c = GetParam();
  Lines lines = split_lines(read_fixture(std::string("earth/") + c.fixture));
  std::string content;
  if (c.texts.empty()) {
    lines.resize(c.line - 1);
    content = joined(lines);
  } else {
    content = with_lines_replaced(lines, c.line, c.texts);
  }
  TempDir dir;
  const std::filesystem::path path = dir.write("eop.txt", content);
  const Read r = read_eop(path);
  EXPECT_FALSE(r.ok);
  std::string fault = c.fault;
  fault.replace(fault.find("FILE"), 4, path.string());
  EXPECT_EQ(r.fault, fault);
}

const std::string kOf = " of the Earth orientation file FILE";

// Line 8 of the 20 C04 fixture (2008-08-23) with `hour` (4 columns) and
// `mjd` (10 columns) in place of its own.
std::string day_of_20_c04(const std::string& hour, const std::string& mjd) {
  const std::string line = split_lines(read_fixture("earth/c04_20_2008.txt")).at(7);
  return line.substr(0, 12) + hour + mjd + line.substr(26);
}
const char* const kC04 = "c04_14_2008.txt";
const char* const kC0420 = "c04_20_2008.txt";
const char* const kFinals = "finals2000A_2008.txt";

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenEarthOrientationFiles,
    ::testing::Values(
        BrokenEop{"NotAnEopFile", kFinals, 1, {"#cP2008  8 30 21  0  0.00000000      20 DORIS ITR05 FIT  LCA"},
                  "Not an Earth orientation file quelmar reads (an IERS EOP 14 or 20 C04 series, or a finals2000A "
                  "file): FILE"},
        BrokenEop{"Empty", kFinals, 1, {},
                  "Not an Earth orientation file quelmar reads (an IERS EOP 14 or 20 C04 series, or a finals2000A "
                  "file): FILE"},
        BrokenEop{"Iau1980Nutation", kC04, 11, {"      Date      MJD      x          y        UT1-UTC       LOD       "
                                                "  dPsi      dEps      x Err     y Err   UT1-UTC Err  LOD Err"},
                  "The series gives the nutation's dPsi, dEps (IAU 1980) where quelmar reads dX, dY (IAU "
                  "2006/2000A) at line 15" + kOf},
        BrokenEop{"NoNutationColumns", kC0420, 6, {"# YR  MM  DD  HH       MJD"},
                  "The header names no columns dX and dY before the first values at line 7" + kOf},
        BrokenEop{"CutMidLine", kC04, 20, {"2008   8  27  54705   0.303130   0.334787  -0.46"},
                  "A line of 7 fields, where the series has 16 (a file cut short?) at line 20" + kOf},
        BrokenEop{"InvalidNumber", kC0420, 9,
                  {"2008   8  24   0  54702.00    0.299311    0.345774  -0.46l6402    0.000167   -0.000231    "
                   "0.000000    0.000000   0.0003852    0.000079    0.000077   0.0000026    0.000029    0.000028    "
                   "0.000000    0.000000   0.0000190"},
                  "Invalid UT1-UTC (field 8) at line 9" + kOf},
        BrokenEop{"DateAndMjdDisagree", kC04, 16,
                  {"2008   8  24  54701   0.298153   0.349030  -0.4612398   0.0003459   0.000165  -0.000272   "
                   "0.000079   0.000077  0.0000026  0.0000189    0.000029    0.000028"},
                  "The date and the MJD disagree at line 16" + kOf},
        BrokenEop{"HourAndMjdDisagree", kC0420, 8, {day_of_20_c04("  12", "  54701.00")},
                  "The date and the MJD disagree at line 8" + kOf},
        // An MJD beyond every integer (a fuzz finding: its day was once
        // converted to one).
        BrokenEop{"HugeMjd", kC0420, 8, {day_of_20_c04("   0", "   5.77e55")},
                  "The date and the MJD disagree at line 8" + kOf},
        BrokenEop{"DayTwice", kFinals, 2, {split_lines(read_fixture("earth/finals2000A_2008.txt"))[0]},
                  "The MJD 54700.00 does not follow the one before, 54700.00, by at most one day at line 2" + kOf},
        BrokenEop{"DayMissing", kFinals, 3, {split_lines(read_fixture("earth/finals2000A_2008.txt"))[3]},
                  "The MJD 54703.00 does not follow the one before, 54701.00, by at most one day at line 3" + kOf},
        BrokenEop{"FinalsFlag", kFinals, 2,
                  {" 8 823 54701.00 I  0.298153 0.000079  0.349030 0.000077  X-0.4612398 0.0000026  0.3459 0.0189  "
                   "I     0.165    0.029    -0.272    0.028"},
                  "Invalid UT1-UTC (column 58 a flag I or P, columns 59-68 its value) at line 2" + kOf},
        BrokenEop{"FinalsCutBeforeNutation", kFinals, 2,
                  {" 8 823 54701.00 I  0.298153 0.000079  0.349030 0.000077  I-0.4612398 0.0000026  0.3459 0.0189  "
                   "I     0.1"},
                  "Invalid dY (column 96 a flag I or P, columns 117-125 its value) at line 2" + kOf},
        BrokenEop{"TextAfterValues", kC04, 18, {"end of series"}, "Not a line of values at line 18" + kOf},
        BrokenEop{"TooFewDays", kC04, 18, {},
                  "The Earth orientation file FILE holds 3 days of values within the leap-second table (the "
                  "built-in table): at least 4 are needed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EarthOrientationFile, RefusesWhatCannotBeReadWithTheDecompressionsWords) {
  TempDir dir;
  const std::string cut = gzip(read_fixture("earth/c04_14_2008.txt"));
  const std::filesystem::path cut_short = dir.write("cut.gz", cut.substr(0, cut.size() - 300));
  const std::filesystem::path nothing = dir.write("nothing.gz", gzip(""));
  const struct {
    std::filesystem::path path;
    std::string fault;
  } cases[] = {
      {cut_short, "Could not read the Earth orientation file " + cut_short.string() + ": truncated gzip input"},
      {nothing, "Could not read the Earth orientation file " + nothing.string() + ": Unrecognized archive format"},
      {dir.path(), "The Earth orientation file " + dir.path().string() + " is a directory"},
      {dir.path() / "none", "Could not read the Earth orientation file " + (dir.path() / "none").string()},
  };
  for (const auto& c : cases) {
    const Read r = read_eop(c.path);
    EXPECT_FALSE(r.ok) << c.path;
    EXPECT_EQ(r.fault, c.fault);
  }
}

TEST(EarthOrientationFile, RecognisesEachSeriesByItsContentAlone) {
  for (const auto& [fixture, json] : {std::pair{kC04, "iers_c04_14"}, std::pair{kC0420, "iers_c04_20"},
                                      std::pair{kFinals, "iers_finals2000a"}}) {
    const EarthOrientationSeries* series = earth_orientation_series_starting(read_fixture(std::string("earth/") + fixture));
    ASSERT_NE(series, nullptr) << fixture;
    EXPECT_STREQ(series->json_name, json);
  }
  EXPECT_EQ(earth_orientation_series_starting(read_fixture("sp3/ja2_tai_20min.sp3")), nullptr);
  // A C04 series of another version names itself otherwise.
  std::string c04_08 = read_fixture("earth/c04_14_2008.txt");
  c04_08.replace(c04_08.find("14 C04"), 6, "08 C04");
  EXPECT_EQ(earth_orientation_series_starting(c04_08), nullptr);
}

}  // namespace
}  // namespace quelmar_test
