// One satellite end to end: a product and an orbit that name different
// satellites are refused before the comparison (unless -any-satellite), one
// that names none or an unknown one is compared, and the summary says what
// each named; differences no orbit error explains end with status 4.
#include <netcdf.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "run_tool.hpp"

namespace quelmar_test {
namespace {

// Gives the product `path` the global text attribute `name` = `value`
// (replacing it); fails the calling test when the library refuses.
void set_mission(const std::filesystem::path& path, const char* name, const std::string& value) {
  int ncid = -1;
  ASSERT_EQ(nc_open(path.c_str(), NC_WRITE, &ncid), NC_NOERR) << path;
  nc_redef(ncid);  // a netCDF-3 file needs it; netCDF-4 ignores it
  EXPECT_EQ(nc_put_att_text(ncid, NC_GLOBAL, name, value.size(), value.data()), NC_NOERR);
  EXPECT_EQ(nc_close(ncid), NC_NOERR);
}

// The "satellite" object of a summary, from its key to its closing brace.
std::string satellite_block(const std::string& summary) {
  const std::size_t start = summary.find("  \"satellite\": {");
  if (start == std::string::npos) return "";
  return summary.substr(start, summary.find("\n  },\n", start) + 6 - start);
}

// The summary's "satellite" object for these identities (null: JSON null).
std::string expected_block(const char* product_named, const char* product_satellite, const char* orbit_named,
                           const char* orbit_satellite, const char* matched) {
  const auto text = [](const char* s) {
    if (s == nullptr) return std::string("null");
    std::string quoted = "\"";
    quoted.append(s).push_back('"');
    return quoted;
  };
  return "  \"satellite\": {\n"
         "    \"product\": {\n"
         "      \"named\": " + text(product_named) + ",\n"
         "      \"satellite\": " + text(product_satellite) + "\n"
         "    },\n"
         "    \"orbit\": {\n"
         "      \"named\": " + text(orbit_named) + ",\n"
         "      \"satellite\": " + text(orbit_satellite) + "\n"
         "    },\n"
         "    \"matched\": " + std::string(matched) + "\n"
         "  },\n";
}

#ifdef QUELMAR_SAMPLEGEN
// The product `product` written by quelmar-samplegen in `dir` along the real
// orbit `orbit_option` (--sp3 or --eof) `orbit`, 20 epochs at 1 Hz, in the
// jason layout (mission_name "Sample"); fails the calling test fatally when
// it does not succeed.
void product_along(const TempDir& dir, const std::string& orbit_option, const std::string& orbit,
                   const std::string& product) {
  const ToolRun made = run_program(QUELMAR_SAMPLEGEN, {orbit_option, orbit, "--layout", "jason", "--product-start",
                                                       "100", "--product-duration", "20", "--product", product},
                                   dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
}
#endif

// Each case: the orbit, the product's mission attribute, with or without
// -any-satellite, and the whole outcome. Every run that compares gives the
// report of the run whose files agree, byte for byte; a refused one prints
// the orbit reader's line alone, leaves its summary empty and no -diffs file.
TEST(SatelliteCheck, RefusedWhenTheFilesNameDifferentSatellites) {
#ifndef QUELMAR_SAMPLEGEN
  GTEST_SKIP() << "quelmar-samplegen is not built";
#else
  TempDir dir;
  const std::string sp3 = fixture_path("sp3/ja2_tai_20min.sp3").string();  // L27: Jason-2
  const std::string eof = fixture_path("eof/s1a_resorb_10min.EOF").string();  // Mission Sentinel-1A
  ASSERT_NO_FATAL_FAILURE(product_along(dir, "--sp3", sp3, "ja2.nc"));
  ASSERT_NO_FATAL_FAILURE(product_along(dir, "--eof", eof, "s1a.nc"));
  const std::string sp3_read = "*** SUCCESS reading SP3 file. 20 records\n";
  const std::string eof_read = "*** SUCCESS reading EOF file. 60 records\n";

  struct Case {
    const char* name;
    const std::string* orbit;
    const char* option;
    const char* base;        // the product along this orbit
    const char* mission;     // the product's mission_name
    bool any_satellite;
    int status;
    std::string err;         // "" for a run that compares
    std::string satellite;   // the summary's "satellite" object; "" when refused
  };
  const auto refused = [&](const std::string& product, const char* product_is, const char* mission,
                           const std::string& orbit, const char* orbit_is, const char* orbit_names) {
    return "ERROR: The product " + product + " is of " + product_is + " (mission \"" + mission +
           "\") but the orbit file " + orbit + " is of " + orbit_is + " (" + orbit_names +
           "); give -any-satellite to compare them all the same\n";
  };
  const std::vector<Case> cases = {
      {"agree", &sp3, "-sp3", "ja2.nc", "Jason-2", false, 0, "",
       expected_block("Jason-2", "Jason-2", "L27", "Jason-2", "true")},
      {"agree, spelt otherwise", &sp3, "-sp3", "ja2.nc", "JASON 2", false, 0, "",
       expected_block("JASON 2", "Jason-2", "L27", "Jason-2", "true")},
      {"unknown product name", &sp3, "-sp3", "ja2.nc", "Sample", false, 0, "",
       expected_block("Sample", nullptr, "L27", "Jason-2", "null")},
      {"different", &sp3, "-sp3", "ja2.nc", "Sentinel-6A", false, 1,
       refused("case.nc", "Sentinel-6A", "Sentinel-6A", sp3, "Jason-2", "satellite L27"), ""},
      {"different, overruled", &sp3, "-sp3", "ja2.nc", "Sentinel-6A", true, 0, "",
       expected_block("Sentinel-6A", "Sentinel-6A", "L27", "Jason-2", "false")},
      {"EOF agrees", &eof, "-eof", "s1a.nc", "Sentinel 1A", false, 0, "",
       expected_block("Sentinel 1A", "Sentinel-1A", "Sentinel-1A", "Sentinel-1A", "true")},
      {"EOF differs", &eof, "-eof", "s1a.nc", "Cryosat", false, 1,
       refused("case.nc", "CryoSat-2", "Cryosat", eof, "Sentinel-1A", "mission \"Sentinel-1A\""), ""},
  };
  std::string agreeing[2];  // the report of each orbit's agreeing run
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::copy_file(dir.path() / c.base, dir.path() / "case.nc",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_NO_FATAL_FAILURE(set_mission(dir.path() / "case.nc", "mission_name", c.mission));
    std::filesystem::remove(dir.path() / "case.diffs.nc");
    std::vector<std::string> args = {c.option, *c.orbit, "-netcdf", "case.nc", "-summary", "case.json",
                                     "-diffs", "case.diffs.nc"};
    if (c.any_satellite) args.push_back("-any-satellite");
    const ToolRun run = run_quelmar(args, dir.path());
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
    const bool from_sp3 = c.orbit == &sp3;
    std::string& report = agreeing[from_sp3 ? 0 : 1];
    if (c.status != 0) {
      EXPECT_EQ(run.out, from_sp3 ? sp3_read : eof_read);
      EXPECT_EQ(read_file(dir.path() / "case.json"), "");
      EXPECT_FALSE(std::filesystem::exists(dir.path() / "case.diffs.nc"));
      continue;
    }
    if (report.empty()) report = run.out;  // each orbit's first case is its agreeing one
    EXPECT_EQ(run.out, report);
    EXPECT_NE(run.out.find("*** SUCCESS interpolating netCDF file."), std::string::npos);
    EXPECT_EQ(satellite_block(read_file(dir.path() / "case.json")), c.satellite);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "case.diffs.nc"));
  }
#endif
}

// A pos_vek orbit names no satellite, nor does a grouped product without a
// mission attribute: the run compares as always, and the summary says so.
TEST(SatelliteCheck, FilesThatNameNoSatelliteAreCompared) {
#ifndef QUELMAR_SAMPLEGEN
  GTEST_SKIP() << "quelmar-samplegen is not built";
#else
  TempDir dir;
  const ToolRun made = run_program(QUELMAR_SAMPLEGEN, {"--orbit", "o.pos", "--orbit-duration", "600", "--product",
                                                       "p.nc", "--product-duration", "20"},
                                   dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  const ToolRun plain = run_quelmar({"-posvek", "o.pos", "-netcdf", "p.nc"}, dir.path());
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err, "");
  const ToolRun summarised = run_quelmar({"-posvek", "o.pos", "-netcdf", "p.nc", "-summary", "s.json"}, dir.path());
  EXPECT_EQ(summarised.out, plain.out);
  EXPECT_EQ(summarised.err, "");
  EXPECT_EQ(satellite_block(read_file(dir.path() / "s.json")),
            expected_block(nullptr, nullptr, nullptr, nullptr, "null"));

  ASSERT_NO_FATAL_FAILURE(set_mission(dir.path() / "p.nc", "mission_name", "Jason-3"));
  const ToolRun named = run_quelmar({"-posvek", "o.pos", "-netcdf", "p.nc", "-summary", "s.json"}, dir.path());
  EXPECT_EQ(named.out, plain.out);
  EXPECT_EQ(named.err, "");
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(satellite_block(read_file(dir.path() / "s.json")),
            expected_block("Jason-3", "Jason-3", nullptr, nullptr, "null"));
#endif
}

// An RMS of the altitude differences beyond 1 km is no orbit's error: the
// report is as always, then a warning on standard error and status 4, with
// the summary written; at 1 km and below the run is a check like any other.
TEST(SatelliteCheck, DifferencesBeyondAnyOrbitErrorEndWithStatusFour) {
#ifndef QUELMAR_SAMPLEGEN
  GTEST_SKIP() << "quelmar-samplegen is not built";
#else
  TempDir dir;
  struct Case {
    const char* bias_m;  // added to the product's altitude
    int status;
  };
  for (const Case& c : {Case{"0", 0}, Case{"999", 0}, Case{"1001", 4}, Case{"-30000", 4}}) {
    SCOPED_TRACE(c.bias_m);
    const ToolRun made = run_program(QUELMAR_SAMPLEGEN, {"--orbit", "o.pos", "--orbit-duration", "600", "--product",
                                                         "p.nc", "--product-duration", "20", "--bias", c.bias_m},
                                     dir.path());
    ASSERT_EQ(made.status, 0) << made.err;
    const ToolRun run = run_quelmar({"-posvek", "o.pos", "-netcdf", "p.nc", "-summary", "s.json"}, dir.path());
    EXPECT_EQ(run.status, c.status);
    std::smatch rms;
    ASSERT_TRUE(std::regex_search(run.out, rms, std::regex("RMS of orbit difference = ([0-9.]+) mm!\n$"))) << run.out;
    const double rms_m = std::stod(rms[1]) / 1000.0;
    char warning[300];
    std::snprintf(warning, sizeof warning,
                  "WARNING: The RMS of the altitude differences, %.3f m, is beyond any orbit's error (1000 m): most "
                  "likely the orbit is another satellite's, or the product's or the orbit's times are wrong\n",
                  rms_m);
    EXPECT_EQ(run.err, c.status == 4 ? std::string(warning) : std::string());
    EXPECT_NE(read_file(dir.path() / "s.json").find("\"rms\": " + std::string(rms[1]).substr(0, 6)),
              std::string::npos);
  }
#endif
}

}  // namespace
}  // namespace quelmar_test
