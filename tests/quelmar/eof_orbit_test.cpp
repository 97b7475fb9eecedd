// The EOF orbit input end to end: one generated orbit given as pos_vek and as
// EOF (TAI and UTC times or UTC alone; each kind of XML declaration; either
// root, in no namespace, a default one or a prefix's; plain, gzip, zip and a
// .TGZ with its .HDR) gives the same report byte for byte on a generated product,
// but for the line that names the orbit format; and the -eof option as a
// user meets it. The interpolation of a real restituted orbit through the
// tool is checked with the SP3 one's (thinned_orbit_check_test.cpp).
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "orbit_format_runs.hpp"
#include "run_tool.hpp"
#include "time/civil_date.hpp"

namespace quelmar_test {
namespace {

// One pos_vek record: whole GPS seconds since 2000-01-01 12:00:00 and the
// position in m, as the pos_vek reader computes it from the km it reads.
struct Record {
  std::int64_t gps;
  double x, y, z;
};

double km_text_in_metres(const std::string& text) {
  double km = 0.0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), km);
  EXPECT_TRUE(r.ec == std::errc{} && r.ptr == text.data() + text.size()) << text;
  return km * 1000.0;
}

std::vector<Record> posvek_records(const std::string& posvek) {
  std::vector<Record> records;
  std::istringstream in(posvek);
  std::string date, time, fraction, x, y, z;
  std::int64_t gps;
  while (in >> date >> time >> gps >> fraction >> x >> y >> z) {
    EXPECT_EQ(fraction, "0.000000");
    records.push_back({gps, km_text_in_metres(x), km_text_in_metres(y), km_text_in_metres(z)});
  }
  return records;
}

// The shortest text that reads back as `value` exactly.
std::string exact(double value) {
  char text[40];
  const auto r = std::to_chars(text, text + sizeof text, value);
  return std::string(text, r.ptr);
}

// The names the elements of an EOF file are written with.
enum class Naming {
  kPlain,             // <Earth_Explorer_File>, no namespace
  kNewerRoot,         // <Earth_Observation_File> and its header, in a default namespace
  kPrefixed,          // <eop:Earth_Explorer_File> ..., every element under a declared prefix
};

// How the EOF form of the orbit is written.
struct EofForm {
  const char* name;
  const char* declaration;  // the first line, or "" for none
  bool tai, utc;            // which times each record has
  const char* packer;       // "", "gzip", "zip" or "tgz" (packed_file)
  Naming naming = Naming::kPlain;
};

constexpr const char* kCfiNamespace = "http://eop-cfi.esa.int/CFI";

// `text`, an EOF file in Naming::kPlain, in `naming`.
std::string named(const std::string& text, Naming naming) {
  switch (naming) {
    case Naming::kPlain:
      return text;
    case Naming::kNewerRoot: {
      std::string t = std::regex_replace(text, std::regex("Earth_Explorer_"), "Earth_Observation_");
      const std::string root = "<Earth_Observation_File";
      return t.replace(t.find(root), root.size(),
                       root + " xmlns=\"" + kCfiNamespace + "\" schemaVersion=\"3.0\"");
    }
    case Naming::kPrefixed: {
      std::string t = std::regex_replace(text, std::regex("<(/?)([A-Z])"), "<$1eop:$2");
      const std::string root = "<eop:Earth_Explorer_File";
      return t.replace(t.find(root), root.size(), root + " xmlns:eop=\"" + kCfiNamespace + "\"");
    }
  }
  return text;
}

std::string eof_text(const std::vector<Record>& records, const EofForm& f) {
  const std::int64_t origin_from_1970 = days_from_civil(2000, 1, 1) * 86400 + 43200;
  // In 2024 TAI - GPS is 19 s and TAI - UTC 37 s.
  auto calendar = [&](const char* scale, std::int64_t gps, std::int64_t scale_minus_gps) {
    const std::int64_t s = gps + scale_minus_gps + origin_from_1970;
    const CivilDate d = civil_from_days(s / 86400);
    char text[64];
    std::snprintf(text, sizeof text, "%s=%04d-%02d-%02dT%02d:%02d:%02d.000000", scale, static_cast<int>(d.year), d.month,
                  d.day, static_cast<int>(s % 86400 / 3600), static_cast<int>(s % 3600 / 60), static_cast<int>(s % 60));
    return std::string(text);
  };
  std::string text = f.declaration;
  text +=
      "<Earth_Explorer_File>\n"
      "  <Earth_Explorer_Header>\n"
      "    <Fixed_Header>\n"
      "      <File_Name>S3X_OPER_AUX_POEORB_GENERATED</File_Name>\n"
      "      <Mission>Sentinel-3X</Mission>\n"
      "      <File_Type>AUX_POEORB</File_Type>\n"
      "    </Fixed_Header>\n"
      "    <Variable_Header>\n"
      "      <Ref_Frame>EARTH_FIXED</Ref_Frame>\n"
      "      <Time_Reference>UTC</Time_Reference>\n"
      "    </Variable_Header>\n"
      "  </Earth_Explorer_Header>\n"
      "<Data_Block type=\"xml\">\n"
      "  <List_of_OSVs count=\"" +
      std::to_string(records.size()) + "\">\n";
  for (const Record& r : records) {
    text += "    <OSV>\n";
    if (f.tai) text += "      <TAI>" + calendar("TAI", r.gps, 19) + "</TAI>\n";
    if (f.utc) text += "      <UTC>" + calendar("UTC", r.gps, -18) + "</UTC>\n";
    text += "      <Absolute_Orbit>+1234</Absolute_Orbit>\n";
    text += "      <X unit=\"m\">" + exact(r.x) + "</X>\n";
    text += "      <Y unit=\"m\">" + exact(r.y) + "</Y>\n";
    text += "      <Z unit=\"m\">" + exact(r.z) + "</Z>\n";
    text += "      <VX unit=\"m/s\">0.0</VX>\n      <VY unit=\"m/s\">0.0</VY>\n      <VZ unit=\"m/s\">0.0</VZ>\n";
    text += "      <Quality>NOMINAL</Quality>\n    </OSV>\n";
  }
  return text + "  </List_of_OSVs>\n</Data_Block>\n</Earth_Explorer_File>\n";
}

TEST(EofOrbit, SameReportAsThePosvekFileInEveryForm) {
#ifndef QUELMAR_SAMPLEGEN
  GTEST_SKIP() << "quelmar-samplegen is not built";
#else
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(generate_orbit_with_hole(QUELMAR_SAMPLEGEN, dir, "orbit.pos"));
  const std::vector<Record> records = posvek_records(read_file(dir.path() / "orbit.pos"));
  ASSERT_EQ(records.size(), 721u - 30u);
  std::string report;
  ASSERT_NO_FATAL_FAILURE(posvek_report(dir, &report));

  const char* const full = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n";
  const char* const bare = "<?xml version=\"1.0\" ?>\n";
  for (const EofForm& f : {
           EofForm{"tai_utc", full, true, true, ""},
           EofForm{"tai_only", bare, true, false, ""},
           EofForm{"utc_only", "", false, true, ""},
           EofForm{"gzip", bare, true, true, "gzip"},
           EofForm{"zip", "", true, true, "zip"},
           EofForm{"newer_root", full, true, true, "", Naming::kNewerRoot},
           EofForm{"prefixed", bare, true, false, "", Naming::kPrefixed},
           EofForm{"tgz", full, true, true, "tgz", Naming::kNewerRoot},
       }) {
    SCOPED_TRACE(f.name);
    const std::string stem = std::string("S3X_") + f.name;
    const std::string name = stem + ".EOF";
    dir.write(name, named(eof_text(records, f), f.naming));
    // The header file a .TGZ carries beside the orbit.
    dir.write(stem + ".HDR", "<?xml version=\"1.0\" ?>\n<Earth_Explorer_Header/>\n");
    ASSERT_NO_FATAL_FAILURE(expect_posvek_results_in_format(dir, orbit_format_named("eof"), name, f.packer, {},
                                                            "*** SUCCESS reading EOF file. 691 records\n", report));
  }
#endif
}

TEST(EofOrbit, OptionsAsAUserMeetsThem) {
  TempDir dir;
  dir.write("orbit.pos", "2016-05-16 00:00:00 516672000 0.000000 7628.137 0 0\n");
  std::filesystem::copy_file(fixture_path("sp3/ja2_tai_20min.sp3"), dir.path() / "orbit.sp3");
  std::filesystem::copy_file(fixture_path("eof/s1a_poeorb_orbit_change.EOF"), dir.path() / "orbit.EOF");
  auto both = [](const char* a, const char* b) {
    return std::string("ERROR: Give the orbit either with ") + a + " or with " + b + ", not both\n";
  };
  const std::string sat_with_eof = "ERROR: -sat chooses the satellite of an -sp3 orbit file; an EOF file holds one\n";
  const std::string no_product = "ERROR: No such file or directory\nERROR: quelmar could not process product.nc\n";
  const std::string read = "*** SUCCESS reading EOF file. 6 records\n";
  // Each: the arguments, then standard output, standard error and exit status.
  const std::vector<ExpectedRun> runs = {
      {{"-posvek", "orbit.pos", "-eof", "orbit.EOF", "-netcdf", "product.nc"}, "", both("-posvek", "-eof"), 1},
      {{"-eof", "orbit.EOF", "-sp3", "orbit.sp3", "-netcdf", "product.nc"}, "", both("-sp3", "-eof"), 1},
      {{"-eof", "orbit.EOF", "-sp3", "orbit.sp3", "-posvek", "orbit.pos", "-netcdf", "product.nc"}, "",
       both("-posvek", "-sp3"), 1},
      {{"-eof", "orbit.EOF"}, "-netcdf option is required.\n", "", 1},
      {{"-netcdf", "product.nc", "-eof"}, "-posvek option is required.\n",
       "WARNING: Option -eof without a value ignored\n"
       "HINT: Give the orbit with -posvek FILE (pos_vek), -sp3 FILE (SP3), -eof FILE (Earth Explorer orbit file), "
       "-doris FILE (DORIS orbit file), -oem FILE (CCSDS orbit ephemeris message) or -cpf FILE (ILRS CPF "
       "prediction file); "
       "quelmar --help describes every option\n", 1},
      {{"-eof", "orbit.EOF", "-netcdf", "product.nc", "-sat", "L27"}, "", sat_with_eof, 1},
      {{"-eof", "orbit.EOF", "-netcdf", "product.nc"}, read, no_product, 2},
      {{"-eof", "missing.EOF", "-eof", "orbit.EOF", "-netcdf", "product.nc"}, read, no_product, 2},
  };
  expect_runs(runs, dir.path());
}

}  // namespace
}  // namespace quelmar_test
