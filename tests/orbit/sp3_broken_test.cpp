// Malformed SP3 files, end to end: each case is made from the Jason-2
// excerpt (tests/fixtures/sp3/ja2_tai_20min.sp3) or another fixture by a
// small edit and run through the real executable. The orbit fails before the
// product is opened, so the product named is never read. Whole standard
// output, standard error and exit status are compared.
//
// Lines of the excerpt: 1 "#cV...", 2 "##", 3-7 "+", 8-12 "++", 13-14 "%c",
// 15-16 "%f", 17-18 "%i", 19-22 "/*", then 20 epochs of three lines each
// ("*", "PL27", "VL27") from line 23 to 82, and "EOF" on line 83.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "broken_files.hpp"
#include "orbit_format_runs.hpp"
#include "time/leap_seconds.hpp"
#include "run_tool.hpp"
#include "time/leap_seconds.hpp"

namespace quelmar_test {
namespace {

Lines excerpt() { return split_lines(read_fixture("sp3/ja2_tai_20min.sp3")); }

// The excerpt with line `n` (from 1) replaced by `text`.
std::string with_line(int n, const std::string& text) { return with_lines_replaced(excerpt(), n, {text}); }

// The excerpt with `system` as its time system (columns 10-12 of line 13)
// and `first_epoch` as its first epoch line (line 23).
std::string with_time_system(const std::string& system, const std::string& first_epoch) {
  Lines l = excerpt();
  l.at(12).replace(9, 3, system);
  l.at(22) = first_epoch;
  return joined(l);
}

// One case: its name, the file's bytes, "-sat ID" when not empty, the
// reader's line without "ERROR: " and "\n", and the last line, pointing to
// the fix, if any; run as a BrokenOrbit.
struct BrokenSp3 {
  const char* name;
  std::string content;
  std::vector<std::string> sat;
  std::string reason, hint = "";
  operator BrokenOrbit() const { return {name, content, "", sat, reason, hint}; }
};

class BrokenSp3Files : public ::testing::TestWithParam<BrokenOrbit> {};

TEST_P(BrokenSp3Files, AreRefusedWithFileLineAndFault) {
  expect_orbit_refused(GetParam(), orbit_format_named("sp3"), "orbit.sp3", "");
}

// Ends the messages that name a line. Faults of the file as a whole, such as an empty file or a
// satellite that is not there, do not use it.
const std::string kAt = " of file orbit.sp3";

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSp3Files,
    ::testing::Values(
        // The header.
        BrokenSp3{"Empty", "", {}, "Empty file orbit.sp3: no SP3 header"},
        BrokenSp3{"NotSp3", "<html><body>404</body></html>\n", {},
                  "Not an SP3 file (the first line does not begin with #c or #d, and P or V) at line 1" + kAt},
        BrokenSp3{"PosVekFile", "2016-05-16 00:00:00 516672000 0.000000 7628.137 0 0\n", {},
                  "Not an SP3 file (the first line does not begin with #c or #d, and P or V) at line 1" + kAt,
                  "HINT: orbit.sp3 is a pos_vek orbit file: give it with -posvek, not -sp3\n"},
        BrokenSp3{"VersionA", with_line(1, "#aP2008  8 30 21  0  0.00000000      20 DORIS ITR05 FIT  LCA"), {},
                  "SP3 version 'a' is not supported (only SP3-c and SP3-d are) at line 1" + kAt},
        BrokenSp3{"EpochCount", with_line(1, "#cV2008  8 30 21  0  0.00000000      2O DORIS ITR05 FIT  LCA"), {},
                  "Invalid number of epochs (columns 33-39) in the SP3 header at line 1" + kAt},
        BrokenSp3{"NoSecondLine", with_line(2, "+    1   L27"), {},
                  "Invalid SP3 header: the second line does not begin with ## at line 2" + kAt},
        BrokenSp3{"SatelliteCount", with_line(3, "+   x1   L27"), {},
                  "Invalid number of satellites (columns 4-6) in the SP3 header at line 3" + kAt},
        BrokenSp3{"SatelliteId", with_line(3, "+    1   L2x"), {},
                  "Invalid satellite identifier \"L2x\" in the SP3 header at line 3" + kAt},
        BrokenSp3{"SatelliteTwice", with_line(3, "+    2   L27L27"), {},
                  "Satellite L27 is listed twice in the SP3 header at line 3" + kAt},
        BrokenSp3{"FewerSatellitesThanCounted", with_line(3, "+    2   L27  0"), {},
                  "SP3 header lists 1 of its 2 satellites at line 23" + kAt},
        BrokenSp3{"NoSatelliteList",
                  [] {
                    Lines l = excerpt();
                    l.erase(l.begin() + 2, l.begin() + 7);
                    return joined(l);
                  }(),
                  {}, "SP3 header without its satellite list (+ lines) at line 18" + kAt},
        BrokenSp3{"UnknownTimeSystem", with_time_system("TT ", "*  2008  8 30 21  0  0.00000000"), {},
                  "Unknown time system \"TT \" (columns 10-12; known: GPS QZS GAL IRN TAI BDT UTC GLO) at line 13" + kAt},
        BrokenSp3{"UnsetTimeSystem", with_time_system("ccc", "*  2008  8 30 21  0  0.00000000"), {},
                  "Unknown time system \"ccc\" (columns 10-12; known: GPS QZS GAL IRN TAI BDT UTC GLO) at line 13" + kAt},
        BrokenSp3{"NoTimeSystem",
                  [] {
                    Lines l = excerpt();
                    l.at(12) = l.at(13) = "/* no time system";
                    return joined(l);
                  }(),
                  {}, "SP3 header without its time system (%c line) at line 23" + kAt},
        BrokenSp3{"GarbledHeaderLine", with_line(15, "xf  0.0000000  0.000000000  0.00000000000  0.000000000000000"), {},
                  "Invalid SP3 header line at line 15" + kAt},

        // Epochs.
        BrokenSp3{"EpochLine", with_line(26, "*  2008  8 30 21  1  x.00000000"), {}, "Invalid epoch line at line 26" + kAt},
        BrokenSp3{"EpochFieldMissing", with_line(26, "*  2008  8 30 21  1"), {}, "Invalid epoch line at line 26" + kAt},
        BrokenSp3{"February30", with_line(23, "*  2008  2 30 21  0  0.00000000"), {},
                  "Invalid epoch line at line 23" + kAt},
        BrokenSp3{"NegativeSecond", with_line(26, "*  2008  8 30 21  1 -0.00000000"), {},
                  "Invalid epoch line at line 26" + kAt},
        BrokenSp3{"RepeatedEpoch", with_line(26, "*  2008  8 30 21  0  0.00000000"), {},
                  "Epochs must increase strictly at line 26" + kAt},
        BrokenSp3{"Second60InTai", with_line(26, "*  2008  8 30 21  0 60.00000000"), {},
                  "Second 60 where no leap second is inserted at line 26" + kAt},
        BrokenSp3{"UtcBefore1972", with_time_system("UTC", "*  1971 12 31 23 59  0.00000000"), {},
                  "UTC epoch before 1972-01-01, where the leap-second table (" + current_leap_seconds().source +
                      ") begins at line 23" + kAt},
        BrokenSp3{"UtcPastLeapTable", with_time_system("UTC", "*  2099  8 30 21  0  0.00000000"), {},
                  "UTC epoch at or after " + leap_table_expiry() + ", when the leap-second table (" +
                      current_leap_seconds().source +
                      ") expires: TAI - UTC is not known there (a newer tzdata package has a newer table) at line 23" +
                      kAt},

        // Records.
        BrokenSp3{"Record", with_line(27, "PL27   4878.50x723  -1059.644822  -5884.398993 999999.999999"), {},
                  "Invalid position record at line 27" + kAt},
        BrokenSp3{"ShortRecord", with_line(27, "PL27   4878.501723  -1059.644822  -5884.39"), {},
                  "Invalid position record at line 27" + kAt},
        // Wider fields (F15.7), read by words: a record cut within Z or before its clock
        // is cut short, not a shorter number.
        BrokenSp3{"WideRecordCutInZ", with_line(27, "PL27   4878.5017230  -1059.6448220  -5884.39"), {},
                  "Invalid position record at line 27" + kAt},
        BrokenSp3{"WideRecordWithoutClock", with_line(27, "PL27   4878.5017230  -1059.6448220  -5884.3989930"), {},
                  "Invalid position record at line 27" + kAt},
        BrokenSp3{"WideRecordGarbled", with_line(27, "PL27   4878.5017230  -1059.64482x0  -5884.3989930 999999.999999"),
                  {}, "Invalid position record at line 27" + kAt},
        BrokenSp3{"UnlistedSatellite", with_line(27, "PL39   4878.501723  -1059.644822  -5884.398993 999999.999999"),
                  {}, "Position record of satellite L39, which the header does not list at line 27" + kAt},
        BrokenSp3{"RecordTwice",
                  [] {
                    Lines l = excerpt();
                    l.insert(l.begin() + 25, l.at(23));
                    return joined(l);
                  }(),
                  {}, "Second position record of satellite L27 in one epoch at line 26" + kAt},
        BrokenSp3{"UnknownLine", with_line(25, "XL27   5265.229178   3131.587619   3304.883158 999999.999999"), {},
                  "Invalid record at line 25" + kAt},

        // The end.
        BrokenSp3{"CutAfterARecord",
                  [] {
                    Lines l = excerpt();
                    l.resize(80);
                    return joined(l);
                  }(),
                  {}, "File orbit.sp3 ends after line 80 without its EOF line (cut short?)"},
        BrokenSp3{"CutInARecord",
                  [] {
                    std::string text = joined(excerpt());
                    return text.substr(0, text.rfind("PL27") + 20);
                  }(),
                  {}, "Invalid position record at line 81" + kAt},
        BrokenSp3{"FewerEpochsThanAnnounced",
                  with_line(1, "#cV2008  8 30 21  0  0.00000000      21 DORIS ITR05 FIT  LCA"), {},
                  "The SP3 header announces 21 epochs, the file holds 20 at line 83" + kAt},

        // The satellite choice.
        BrokenSp3{"SeveralSatellitesNoChoice", read_fixture("sp3/gps_three_sats.sp3"), {},
                  "File orbit.sp3 holds several satellites (L27 L39 G05): choose one with -sat"},
        BrokenSp3{"SatelliteNotInFile", read_fixture("sp3/gps_three_sats.sp3"), {"-sat", "L99"},
                  "Satellite L99 is not in file orbit.sp3, which holds L27 L39 G05"},
        BrokenSp3{"SatelliteNotAnId", read_fixture("sp3/gps_three_sats.sp3"), {"-sat", "Jason-2"},
                  "Satellite Jason-2 is not in file orbit.sp3, which holds L27 L39 G05"}),
    broken_orbit_name);

// What cannot be written as text: no file, a directory, damaged compression.
TEST(BrokenSp3Inputs, MissingDirectoryAndDamagedStreams) {
  TempDir dir;
  // A directory named like an orbit file, so that only its kind can be the reason for refusing it.
  std::filesystem::create_directory(dir.path() / "folder.sp3");
  const std::string text = read_fixture("sp3/ja2_tai_20min.sp3");
  dir.write("orbit.sp3", text);
  // gzip cut in the middle of its stream: libarchive sees it while it opens.
  ASSERT_EQ(run_program("/bin/sh", {"-c", "gzip -c orbit.sp3 | head -c 800 > cut.sp3.gz"}, dir.path()).status, 0);
  // Unix compress has no end marker: a cut .Z file is a shorter text, which
  // the reader refuses for what the text lacks.
  ASSERT_EQ(run_program("/bin/sh", {"-c", "compress -c orbit.sp3 | head -c 1500 > cut.sp3.Z"}, dir.path()).status, 0);

  // Here the first error is a complete line with "ERROR: " and its line end, since these messages
  // name different files and share no common ending.
  struct Case {
    const char* file;
    std::string first_error;
    std::string hint;
  };
  // The message for the cut gzip file says "after 0 lines" because the damage is found on opening,
  // before any line has been handed to the reader.
  for (const Case& c : {Case{"missing.sp3", "ERROR: Could not open file missing.sp3\n", ""},
                        Case{"folder.sp3", "ERROR: Could not open file folder.sp3\n",
                             "HINT: folder.sp3 is a directory: -sp3 takes a file\n"},
                        Case{"cut.sp3.gz", "ERROR: Read error in file cut.sp3.gz after 0 lines: truncated gzip input\n",
                             ""}}) {
    const ToolRun run = run_quelmar({"-sp3", c.file, "-netcdf", "product.nc"}, dir.path());
    EXPECT_EQ(run.out, "") << c.file;
    EXPECT_EQ(run.err, c.first_error + "ERROR: Could not read file " + c.file + "\n" + c.hint);
    EXPECT_EQ(run.status, 1);
  }
  // Kept out of the loop because its message is not fixed: it depends on where in the text the
  // first 1500 compressed bytes happen to end.
  const ToolRun cut_z = run_quelmar({"-sp3", "cut.sp3.Z", "-netcdf", "product.nc"}, dir.path());
  EXPECT_EQ(cut_z.status, 1);
  EXPECT_EQ(cut_z.out, "");
  EXPECT_TRUE(cut_z.err.starts_with("ERROR: ")) << cut_z.err;
  // Two outcomes are accepted. A cut inside a line leaves a fragment that is refused with its line
  // number, so the output ends with the file's name and the general line. A cut that leaves only
  // whole lines gives the message about the file's end, for which only the beginning is compared,
  // as the line number is not known beforehand.
  EXPECT_TRUE(cut_z.err.ends_with(" of file cut.sp3.Z\nERROR: Could not read file cut.sp3.Z\n") ||
              cut_z.err.starts_with("ERROR: File cut.sp3.Z ends after line "))
      << cut_z.err;
}

}  // namespace
}  // namespace quelmar_test
