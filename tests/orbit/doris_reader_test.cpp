// The DORIS orbit reader on the real files (../shared/data/orbits: an
// Envisat precise orbit of 2002 and a Jason-2 CNES bulletin of 2008), their
// cuts (tests/fixtures/doris), and the header and record fields it parses.
// The values expected were read off the files by hand; the epochs are
// worked out below from the dates (TAI - UTC 32 s in 2002, 33 s in 2008).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "captured_read.hpp"
#include "orbit/doris_reader.hpp"
#include "orbit/doris_record.hpp"
#include "orbit/orbit_format.hpp"
#include "orbit/pds_header.hpp"
#include "orbit_format_runs.hpp"
#include "run_tool.hpp"

namespace quelmar_test {
namespace {

// Serves twice: as the name of the real file in the orbits folder, and as the PRODUCT value that
// the provenance read from the cut must hold. A change here must suit both.
const std::string kEnvisat = "DOR_VOR_AXVF-P20020906_120800_20020722_215528_20020724_002328";
// The times in the name, 22 June 21:55:27 and 24 June 00:23:27, are 1588 x 60 s apart and lie 33 s
// before the first and last epochs as written in the file (21:56:00 for the first), which is TAI -
// UTC in 2008.
const std::string kJason2 = "JA2_POR_AXPCNE20080625_170200_20080622_215527_20080624_002327";

// The real file `name`, or "" when the folder is absent.
std::string real_orbit(const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(QUELMAR_REAL_ORBITS) / name;
  return std::filesystem::exists(path) ? path.string() : "";
}

// 2002-07-22 21:55:28 UTC: 933 days after 2000-01-01 (366 + 365 + 181 + 21),
// + 78928 s, + 32 s to TAI, - 19 s to GPS, - 43200 s to the table's origin.
constexpr double kEnvisatFirst = 933.0 * 86400 + 78928 + 32 - 19 - 43200;
// 2008-06-22 21:56:00 as TAI: 3095 days after 2000-01-01 (2922 + 152 + 21),
// + 78960 s, - 19 s to GPS, - 43200 s.
constexpr double kJason2FirstTai = 3095.0 * 86400 + 78960 - 19 - 43200;
// Both files: 1589 records at 60 s.
constexpr double kSpan = 1588.0 * 60;

// One read of a real file and what must come out of it. A null `time_scale` means that none is
// given, which an Envisat file allows because its epochs are UTC. `first_t` is in seconds from the
// table's origin, and `first` and `last` hold X, Y, Z of the end records, with the digits of the
// file.
struct RealCase {
  const char* name;
  std::string file;
  const char* time_scale;
  double first_t;
  double first[3];
  double last[3];
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RealCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RealCase& c, std::ostream* os) { *os << c.name; }

class RealDorisFiles : public ::testing::TestWithParam<RealCase> {};

// Exact comparison is meant throughout: the epochs are whole seconds, which a double holds without
// rounding, and a position must be the same double as the literal with the file's digits.
TEST_P(RealDorisFiles, ReadEveryRecordAsWritten) {
  const RealCase& c = GetParam();
  const std::string path = real_orbit(c.file);
  // The real files may be absent from a checkout, which skips the case and does not fail it. The
  // tests on the cuts below need no such folder.
  if (path.empty()) GTEST_SKIP() << "no " << c.file << " in " << QUELMAR_REAL_ORBITS;
  const CapturedRead r = captured_read([&](OrbitTable* orbit) { return readdorisfile(orbit, path.c_str(), c.time_scale); });
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "*** SUCCESS reading DORIS file. 1589 records\n");
  EXPECT_EQ(r.err, "");
  ASSERT_EQ(r.orbit.size(), 1589);
  EXPECT_EQ(r.orbit.t.front(), c.first_t);
  EXPECT_EQ(r.orbit.t.back(), c.first_t + kSpan);
  // With both ends fixed above, a step of 60 s at each index rules out a lost, doubled or shifted
  // record in between. ASSERT stops at the first bad step, so that one gap does not print a long
  // run of failures.
  for (std::size_t i = 1; i < r.orbit.t.size(); ++i) ASSERT_EQ(r.orbit.t[i] - r.orbit.t[i - 1], 60.0) << i;
  EXPECT_EQ(r.orbit.x.front(), c.first[0]);
  EXPECT_EQ(r.orbit.y.front(), c.first[1]);
  EXPECT_EQ(r.orbit.z.front(), c.first[2]);
  EXPECT_EQ(r.orbit.x.back(), c.last[0]);
  EXPECT_EQ(r.orbit.y.back(), c.last[1]);
  EXPECT_EQ(r.orbit.z.back(), c.last[2]);
}

// The case names become part of the test names, where GoogleTest takes only letters, digits and
// underscores, and they must differ from each other.
INSTANTIATE_TEST_SUITE_P(
    Files, RealDorisFiles,
    ::testing::Values(
        RealCase{"envisat", kEnvisat, nullptr, kEnvisatFirst, {6923583.014, 411887.081, -1807104.983},
                 {436482.959, 999760.367, -7087184.389}},
        RealCase{"envisat_utc_given", kEnvisat, "utc", kEnvisatFirst, {6923583.014, 411887.081, -1807104.983},
                 {436482.959, 999760.367, -7087184.389}},
        RealCase{"jason2_tai", kJason2, "tai", kJason2FirstTai, {2744429.1178, 4956211.5894, -5227028.5774},
                 {-1307360.8082, 3161785.5842, -6907310.1092}},
        // Read as UTC, the same dates are 33 s later.
        RealCase{"jason2_utc", kJason2, "utc", kJason2FirstTai + 33, {2744429.1178, 4956211.5894, -5227028.5774},
                 {-1307360.8082, 3161785.5842, -6907310.1092}}),
    [](const ::testing::TestParamInfo<RealCase>& info) { return std::string(info.param.name); });

// What the format's row tells of a file: its satellite, class, frame and
// provenance, in file order.
TEST(DorisFormat, TellsSatelliteClassAndProvenance) {
  const OrbitFormat& format = orbit_format_named("doris");
  struct Case {
    const char* fixture;
    const char* time_scale;
    const char* satellite;
    const char* orbit_class;
    std::vector<std::pair<std::string, std::string>> provenance;
  };
  // Provenance is compared as a vector, so the order of the pairs counts as well as their text.
  // The Jason-2 cut is expected to be "restituted" although its SPH_DESCRIPTOR contains PRED: that
  // word does not decide the class.
  const Case cases[] = {
      {"doris/envisat_vor_12.txt", nullptr, "Envisat", "precise",
       {{"PRODUCT", kEnvisat}, {"PROC_STAGE", "V"}, {"ACQUISITION_STATION", "ORBITE MISSION"}, {"PROC_CENTER", "O_M"},
        {"PROC_TIME", "06-SEP-2002 12:08:00.000000"}, {"SOFTWARE_VER", "orbito/2.5"},
        {"SPH_DESCRIPTOR", "ORBITE POE_REST SAT ENV1"}}},
      {"doris/ja2_por_12.txt", "tai", "Jason-2", "restituted",
       {{"PRODUCT", kJason2}, {"PROC_STAGE", "P"}, {"ACQUISITION_STATION", "ORBITE MISSION"}, {"PROC_CENTER", "O_M"},
        {"PROC_TIME", "25-JUN-2008 17:02:00.000000"}, {"SOFTWARE_VER", "orbito/3.6"},
        {"SPH_DESCRIPTOR", "ORBITE MOE_PRED SAT jason2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    OrbitFacts facts;
    const CapturedRead r = captured_read([&](OrbitTable* orbit) {
      return format.read(orbit, fixture_path(c.fixture).c_str(), OrbitRequest{nullptr, c.time_scale}, &facts);
    });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.orbit.size(), 12);
    EXPECT_TRUE(facts.header_read);
    // Must be an ASSERT: the next line calls front(), which is undefined on an empty vector.
    ASSERT_EQ(facts.satellites, std::vector<std::string>{c.satellite});
    ASSERT_NE(format.satellite_of(facts.satellites.front()), nullptr);
    EXPECT_STREQ(orbit_class_name(orbit_class_of(format, facts)), c.orbit_class);
    EXPECT_EQ(facts.frame, ReferenceFrame::kEarthFixed);
    EXPECT_EQ(facts.provenance, c.provenance);
  }
  // Recognised by content, whatever the name.
  EXPECT_EQ(orbit_format_starting(read_fixture("doris/envisat_vor_12.txt")), &format);
  EXPECT_EQ(orbit_format_starting(read_fixture("doris/ja2_por_12.txt")), &format);
  // A well-formed PRODUCT line is not enough: a product of another type gets no format at all.
  EXPECT_EQ(orbit_format_starting("PRODUCT=\"ASA_IMS_1PNUPA20030101_000000\"\n"), nullptr);
}

// Written on Windows or packed, a file reads as the plain one.
TEST(DorisFormat, ReadsCrLfAndPackedFilesAsThePlainOne) {
  const OrbitFormat& format = orbit_format_named("doris");
  const std::string text = read_fixture("doris/envisat_vor_12.txt");
  std::string crlf;
  // Each record grows by one byte, from the 129 that DSR_SIZE states to 130, so the read succeeds
  // only if the CR is left out of the record's length.
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  TempDir dir;
  dir.write("plain.txt", text);
  dir.write("crlf.txt", crlf);
  // The packer's name is also the suffix of its output, and the list of names read below repeats
  // it: a packer added here must be added there too. Each tool has to be installed, since a failed
  // run ends the test.
  for (const char* packer : {"gzip", "bzip2", "xz", "compress"}) {
    ASSERT_EQ(run_program("/bin/sh", {"-c", std::string(packer) + " -c plain.txt > plain." + packer}, dir.path()).status,
              0)
        << packer;
  }
  const CapturedRead plain = captured_format_read(format, (dir.path() / "plain.txt").string());
  ASSERT_EQ(plain.status, 0) << plain.err;
  for (const char* name : {"crlf.txt", "plain.gzip", "plain.bzip2", "plain.xz", "plain.compress"}) {
    SCOPED_TRACE(name);
    const CapturedRead r = captured_format_read(format, (dir.path() / name).string());
    ASSERT_EQ(r.status, 0) << r.err;
    // The success message gives the record count and not the file name, so it can be compared
    // between files of different names.
    EXPECT_EQ(r.out, plain.out);
    EXPECT_EQ(r.orbit.t, plain.orbit.t);
    EXPECT_EQ(r.orbit.x, plain.orbit.x);
    EXPECT_EQ(r.orbit.z, plain.orbit.z);
  }
}

TEST(PdsHeader, ParsesFieldsSpacersAndUnits) {
  struct Case {
    const char* line;
    PdsLine kind;
    const char* key;
    const char* value;
    const char* unit;
    bool quoted;
  };
  // Blanks around a quoted value are dropped, and a quoted value may be blank (REF_DOC), while an
  // unquoted one may be neither empty nor hold a blank (PHASE). The last line is an orbit record,
  // which must not pass for a header field.
  const Case cases[] = {
      {"PRODUCT=\"DOR_VOR_AXVF-P2002 \"", PdsLine::kField, "PRODUCT", "DOR_VOR_AXVF-P2002", "", true},
      {"DS_NAME=\"          ENTETES           \"", PdsLine::kField, "DS_NAME", "ENTETES", "", true},
      {"REF_DOC=\"                       \"", PdsLine::kField, "REF_DOC", "", "", true},
      {"DSR_SIZE=+0000000129<bytes>", PdsLine::kField, "DSR_SIZE", "+0000000129", "bytes", false},
      {"X_VELOCITY=+0000.000000<m/s>", PdsLine::kField, "X_VELOCITY", "+0000.000000", "m/s", false},
      {"PROC_STAGE=V", PdsLine::kField, "PROC_STAGE", "V", "", false},
      {"                                        ", PdsLine::kSpacer, "", "", "", false},
      {"", PdsLine::kSpacer, "", "", "", false},
      {"X_POSITION=+0000000.000<m", PdsLine::kInvalid, "", "", "", false},
      {"X_POSITION=+0000000.000<>", PdsLine::kInvalid, "", "", "", false},
      {"PROC_TIME=\"06-SEP-2002", PdsLine::kInvalid, "", "", "", false},
      {"PROC_TIME=\"06-SEP\" x", PdsLine::kInvalid, "", "", "", false},
      {"proc_stage=V", PdsLine::kInvalid, "", "", "", false},
      {"=V", PdsLine::kInvalid, "", "", "", false},
      {"PHASE=", PdsLine::kInvalid, "", "", "", false},
      {"PHASE=X Y", PdsLine::kInvalid, "", "", "", false},
      {"22-JUL-2002 21:55:28.000000 -.231465 +01479", PdsLine::kInvalid, "", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PdsField f;
    ASSERT_EQ(parse_pds_line(c.line, &f), c.kind);
    // Spacers and invalid lines are checked for their kind alone; the empty strings in their rows
    // only fill the table.
    if (c.kind != PdsLine::kField) continue;
    EXPECT_EQ(f.key, c.key);
    EXPECT_EQ(f.value, c.value);
    EXPECT_EQ(f.unit, c.unit);
    EXPECT_EQ(f.quoted, c.quoted);
  }
  // Starts at a value that no case expects, so a parser that returned true without storing
  // anything would be caught.
  std::int64_t n = -7;
  EXPECT_TRUE(parse_pds_integer("+00000000000000204981", &n));
  EXPECT_EQ(n, 204981);
  EXPECT_TRUE(parse_pds_integer("-000123456789012345678", &n));
  EXPECT_EQ(n, -123456789012345678);
  // The limit is on significant digits, not on length: 21 digits with three leading zeros pass
  // above, but the 19 digits here are refused although that number would fit in 64 bits.
  for (const char* bad : {"", "+", "+-1", "12a", "1234567890123456789", " 1"}) {
    EXPECT_FALSE(parse_pds_integer(bad, &n)) << bad;
  }
}

// The calendar fields of `e`, in order, and its fraction.
std::vector<double> fields(const CalendarEpoch& e) {
  // All members become doubles so that one vector comparison covers the whole epoch and a failure
  // prints it in full.
  return {double(e.year), double(e.month), double(e.day), double(e.hour), double(e.minute), double(e.second),
          e.fraction};
}

TEST(DorisRecords, ParseEveryField) {
  // A leap second, a position without digits before its point, and the
  // fraction of the second kept apart.
  DorisRecord r;
  DorisFieldFault f = parse_envisat_doris_record(
      "31-DEC-2016 23:59:60.250000 -.231465 +01479 +6923583.014 -0411887.081 .5 +1946.128185 -1537.882643 "
      "+7132.623584      3",
      &r);
  // A null `field` means success. Second 60 is accepted at this level; whether a leap second
  // really falls there is checked when a whole file is read.
  ASSERT_EQ(f.field, nullptr);
  EXPECT_EQ(fields(r.epoch), (std::vector<double>{2016, 12, 31, 23, 59, 60, 0.25}));
  EXPECT_EQ(r.y, -411887.081);
  EXPECT_EQ(r.z, 0.5);
  // Date and time count as fields 1 and 2, so the quality flag is field 11 and the stray 7 is
  // field 12.
  f = parse_envisat_doris_record("22-JUL-2002 21:55:28.000000 -.231465 +01479 +1 +2 +3 +4 +5 +6 3 7", &r);
  EXPECT_STREQ(f.field, "end of record");
  EXPECT_EQ(f.first, 12);
  // The record stops after VY: the missing field is named and its text is empty.
  f = parse_envisat_doris_record("22-JUL-2002 21:55:28.000000 -.231465 +01479 +1 +2 +3 +4 +5", &r);
  EXPECT_STREQ(f.field, "VZ");
  EXPECT_EQ(f.text, "");
  // Exponents are refused, although the C library's number parsing would take 3e2 as 300.
  f = parse_envisat_doris_record("22-JUL-2002 21:55:28.000000 -.231465 +01479 +1 +2 +3e2 +4 +5 +6 3", &r);
  EXPECT_STREQ(f.field, "Z");

  // The first day of the count, and the last second of a leap-second day.
  const struct {
    // Fields are cut by column, since they may touch: "2447186400.500000-1307360.8082" is day
    // 24471, second 86400.500000 and X. Days count from 1950-01-01 as 0, and 2017-01-01 is 67 x
    // 365 + 17 = 24472, so 24471 is 2016-12-31. Second 86400 of that day is 23:59:60, and 0.5
    // stays as the fraction.
    const char* line;
    std::vector<double> epoch;
    double x;
  } bulletins[] = {
      {"    0    0.000001 2744429.1178 4956211.5894-5227028.5774-5084.3311761-1828.7745637-4402.30106553",
       {1950, 1, 1, 0, 0, 0, 0.000001}, 2744429.1178},
      {"2447186400.500000-1307360.8082 3161785.5842-6907310.1092-6840.2741367  -29.5178477 1279.71090656",
       {2016, 12, 31, 23, 59, 60, 0.5}, -1307360.8082},
  };
  for (const auto& b : bulletins) {
    SCOPED_TRACE(b.line);
    ASSERT_EQ(parse_cnes_bulletin_record(b.line, &r).field, nullptr);
    EXPECT_EQ(fields(r.epoch), b.epoch);
    EXPECT_EQ(r.x, b.x);
  }
}

}  // namespace
}  // namespace quelmar_test
