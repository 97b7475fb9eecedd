// The CPF orbit input end to end: a real SP3 orbit rewritten as CPF by
// tests/support/sp3_to_cpf.py (the same millimetres, in metres; the same
// instants, in UTC) reads as the SP3 file does and gives the SP3 run's
// report, plain and packed; and the -cpf option as a user meets it.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "captured_read.hpp"
#include "orbit_format_runs.hpp"
#include "run_tool.hpp"

namespace quelmar_test {
namespace {

const std::string kWriter = std::string(QUELMAR_FIXTURES) + "/../support/sp3_to_cpf.py";

// Writes `cpf_name` in `dir` from the SP3 fixture `sp3_fixture` with the writer.
void cpf_of_sp3(const TempDir& dir, const std::string& sp3_fixture, const std::string& cpf_name) {
  const ToolRun run =
      run_program("/usr/bin/python3", {kWriter, fixture_path(sp3_fixture).string(), cpf_name}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string f; in >> f;) fields.push_back(f);
  return fields;
}

// Both readers on the same orbit give the same epochs, and positions that
// differ at most by the rounding of km * 1000 against metres read as written.
TEST(CpfOrbit, ReadsAsTheSp3FileItWasWrittenFrom) {
  for (const char* sp3 : {"sp3/ja2_tai_4h.sp3", "sp3/utc_leap_second.sp3"}) {
    SCOPED_TRACE(sp3);
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(cpf_of_sp3(dir, sp3, "orbit.cpf"));
    const CapturedRead from_sp3 = captured_format_read(orbit_format_named("sp3"), fixture_path(sp3).string());
    const CapturedRead from_cpf = captured_format_read(orbit_format_named("cpf"), (dir.path() / "orbit.cpf").string());
    ASSERT_EQ(from_sp3.status, 0) << from_sp3.err;
    ASSERT_EQ(from_cpf.status, 0) << from_cpf.err;
    EXPECT_EQ(from_cpf.orbit.t, from_sp3.orbit.t);
    ASSERT_EQ(from_cpf.orbit.size(), from_sp3.orbit.size());
    for (int i = 0; i < from_sp3.orbit.size(); ++i) {
      EXPECT_NEAR(from_cpf.orbit.x[i], from_sp3.orbit.x[i], 1e-9) << i;
      EXPECT_NEAR(from_cpf.orbit.y[i], from_sp3.orbit.y[i], 1e-9) << i;
      EXPECT_NEAR(from_cpf.orbit.z[i], from_sp3.orbit.z[i], 1e-9) << i;
    }
  }
}

// The four hours of real Jason-2 orbit as SP3 and as CPF, and an hour of
// 1 Hz product along it: every row of the report is the SP3 run's, to the
// last digit, but where the position's last bit (the SP3 reader's km * 1000
// against the CPF reader's metres, at most 1e-9 m apart) moves an altitude
// difference across the rounding of its sixth decimal: then that row's two
// difference columns differ by one unit of that decimal, and nothing else.
TEST(CpfOrbit, Sp3OrbitRewrittenAsCpfGivesTheSp3Report) {
#ifndef QUELMAR_SAMPLEGEN
  GTEST_SKIP() << "quelmar-samplegen is not built";
#else
  TempDir dir;
  std::filesystem::copy_file(fixture_path("sp3/ja2_tai_4h.sp3"), dir.path() / "orbit.sp3");
  ASSERT_NO_FATAL_FAILURE(cpf_of_sp3(dir, "sp3/ja2_tai_4h.sp3", "orbit.cpf"));
  const ToolRun made = run_program(QUELMAR_SAMPLEGEN, {"--sp3", "orbit.sp3", "--product", "product.nc"}, dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  const ToolRun sp3 = run_quelmar({"-sp3", "orbit.sp3", "-netcdf", "product.nc"}, dir.path());
  ASSERT_EQ(sp3.status, 0) << sp3.err;
  const std::vector<std::string> expected = lines_of(sp3.out);
  ASSERT_EQ(expected.size(), 3602u);  // the reader's line, 3600 rows, the RMS

  for (const std::string packer : {"", "gzip", "zip"}) {
    SCOPED_TRACE(packer);
    std::filesystem::remove(dir.path() / "orbit.cpf.packed");  // zip adds to an archive that is there
    std::string file;
    ASSERT_NO_FATAL_FAILURE(packed_file(dir, "orbit.cpf", packer, &file));
    const ToolRun cpf = run_quelmar({"-cpf", file, "-netcdf", "product.nc"}, dir.path());
    EXPECT_EQ(cpf.status, 0);
    EXPECT_EQ(cpf.err, sp3.err);
    const std::vector<std::string> got = lines_of(cpf.out);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(got.front(), "*** SUCCESS reading CPF file. 240 records");
    EXPECT_EQ(got.back(), expected.back());
    int last_digit_rows = 0;
    for (std::size_t i = 1; i + 1 < got.size(); ++i) {
      if (got[i] == expected[i]) continue;
      ++last_digit_rows;
      const std::vector<std::string> g = fields_of(got[i]), e = fields_of(expected[i]);
      ASSERT_EQ(g.size(), 11u) << got[i];
      for (std::size_t k = 0; k < g.size(); ++k) {
        if (k == 8 || k == 10) {
          EXPECT_NEAR(std::stod(g[k]), std::stod(e[k]), 1.5e-6) << got[i];
        } else {
          EXPECT_EQ(g[k], e[k]) << got[i];
        }
      }
    }
    // One row of the 3600 on this orbit.
    EXPECT_LE(last_digit_rows, 1);
  }
#endif
}

TEST(CpfOrbit, OptionsAsAUserMeetsThem) {
  TempDir dir;
  std::filesystem::copy_file(fixture_path("cpf/jason3_2h.cne"), dir.path() / "orbit.cpf");
  std::filesystem::copy_file(fixture_path("sp3/ja2_tai_20min.sp3"), dir.path() / "orbit.sp3");
  std::string j2000 = read_fixture("cpf/jason3_2h.cne");
  j2000.replace(j2000.find(" 240 1 1 0 0 0 1"), 16, " 240 1 1 2 0 0 1");
  dir.write("j2000.cpf", j2000);
  const std::string no_product = "ERROR: No such file or directory\nERROR: quelmar could not process product.nc\n";
  const std::string read = "*** SUCCESS reading CPF file. 30 records\n";
  const std::string without_eop =
      "ERROR: The orbit file j2000.cpf gives its positions in the inertial frame EME2000: give the Earth's "
      "orientation with -eop FILE (an IERS EOP 14 or 20 C04 series, or a finals2000A file)\n";

  expect_runs(
      {
          {{"-cpf", "orbit.cpf", "-sp3", "orbit.sp3", "-netcdf", "product.nc"},
           "",
           "ERROR: Give the orbit either with -sp3 or with -cpf, not both\n",
           1},
          {{"-cpf", "orbit.cpf", "-sat", "L27", "-netcdf", "product.nc"},
           "",
           "ERROR: -sat chooses the satellite of an -sp3 orbit file; a CPF file holds one\n",
           1},
          {{"-cpf", "orbit.cpf"}, "-netcdf option is required.\n", "", 1},
          {{"--cpf", "orbit.cpf", "-netcdf", "product.nc"}, read, no_product, 2},
          {{"-posvek", "orbit.cpf", "-netcdf", "product.nc"},
           "",
           "ERROR: Invalid record at line 1 of file orbit.cpf\nERROR: Could not read file orbit.cpf\n"
           "HINT: orbit.cpf is an ILRS CPF prediction file: give it with -cpf, not -posvek\n",
           1},
          // Positions in the mean of J2000 are EME2000 ones: a run, or a comparison,
          // needs the Earth's orientation to turn them Earth-fixed.
          {{"-cpf", "j2000.cpf", "-netcdf", "product.nc"}, read, without_eop, 1},
          {{"--compare", "orbit.cpf", "j2000.cpf"}, read + read, without_eop, 1},
          {{"--describe", "orbit.cpf"},
           "{\"path\":\"orbit.cpf\",\"kind\":\"orbit\",\"format\":\"cpf\",\"satellites\":[\"jason3\"],"
           "\"satellite_names\":[\"Jason-3\"],\"orbit_class\":\"predicted\",\"provenance\":{\"source\":\"CNE\","
           "\"production_date\":\"2018-06-13T06Z\",\"sequence\":\"164\",\"sub_daily_sequence\":\"1\",\"target\":"
           "\"jason3\",\"ilrs_id\":\"1600201\",\"sic\":\"4379\",\"norad_id\":\"41240\"},\"records\":30,"
           "\"first_tai\":582163237.000000,\"last_tai\":582170197.000000}\n",
           "",
           0},
      },
      dir.path());
}

}  // namespace
}  // namespace quelmar_test
