// quelmar --compare end to end: an orbit against its copy in another
// format, and a product against itself, give zero differences; a product
// against the orbit its positions come from gives the check's own RMS; the
// report, summary and -diffs file of three sources; every refusal with its
// message and status; the same outputs whatever the threads and lengths.
#include <netcdf.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "product_inputs.hpp"
#include "run_tool.hpp"
#include "same_outputs.hpp"

namespace quelmar_test {
namespace {

using Json = nlohmann::json;

#ifdef QUELMAR_SAMPLEGEN
// Runs the sample generator in `dir`; fails the test when it does not succeed.
void generate(const std::vector<std::string>& args, const TempDir& dir) {
  const ToolRun run = run_program(QUELMAR_SAMPLEGEN, args, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
}
#endif

// The report's rows (lines that do not begin with "***"), each split into its
// numbers.
std::vector<std::vector<double>> rows(const std::string& report) {
  std::vector<std::vector<double>> found;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("***", 0) == 0) continue;
    std::istringstream words(line);
    std::vector<double> values;
    for (double v; words >> v;) values.push_back(v);
    found.push_back(values);
  }
  return found;
}

Json summary(const TempDir& dir, const char* name) { return Json::parse(read_file(dir.path() / name)); }

// An orbit and its pos_vek copy (the generator's, the positions in km to
// 9 decimals), each way round: at a record no interpolation is made, and
// both formats hold the same numbers (SP3: km to 6 decimals, zero
// difference; EOF: m to 3 decimals, which read as km and scaled differ by
// a rounding of the double, 1e-9 m).
TEST(Compare, AnOrbitAgainstItsPosvekCopyIsZero) {
#ifndef QUELMAR_SAMPLEGEN
  GTEST_SKIP() << "needs quelmar-samplegen";
#else
  struct Case {
    const char* fixture;
    const char* option;  // of the generator
    std::size_t records;
    double format_step_mm;  // the largest difference the two formats' numbers leave
  };
  for (const Case& c : {Case{"sp3/s3a_tai_20min.sp3", "--sp3", 20, 0.0}, Case{"sp3/ja2_tai_4h.sp3", "--sp3", 240, 0.0},
                        Case{"eof/s1a_resorb_10min.EOF", "--eof", 60, 2e-6}}) {
    TempDir dir;
    const std::string orbit = fixture_path(c.fixture).string();
    generate({c.option, orbit, "--orbit", "copy.pos", "--product", "p.nc"}, dir);
    // As the reference the copy is gzip-compressed: a source is read by its content.
    ASSERT_EQ(run_program("/bin/gzip", {"-k", "copy.pos"}, dir.path()).status, 0);
    for (const bool copy_first : {false, true}) {
      const std::string a = copy_first ? "copy.pos.gz" : orbit;
      const std::string b = copy_first ? orbit : "copy.pos";
      const ToolRun run = run_quelmar({"--compare", a, b, "-summary", "s.json"}, dir.path());
      ASSERT_EQ(run.status, 0) << c.fixture << run.err;
      EXPECT_EQ(run.err, "");
      const std::vector<std::vector<double>> found = rows(run.out);
      ASSERT_EQ(found.size(), c.records) << c.fixture;
      for (const std::vector<double>& row : found) {
        ASSERT_EQ(row.size(), 6u);
        for (std::size_t k = 2; k < 6; ++k) EXPECT_EQ(row[k], 0.0) << c.fixture << " row " << row[0];
      }
      const Json s = summary(dir, "s.json");
      const double largest_mm = s["pairs"][0]["difference_mm"]["3d"]["maximum"];
      EXPECT_LE(largest_mm, c.format_step_mm) << c.fixture;
      EXPECT_EQ(s["pairs"][0]["epochs"]["compared"], c.records);
    }
  }
#endif
}

// A product against itself is zero; the orbit its positions were made from
// (the generator's interpolation of the SP3 orbit, packed) differs from it by
// the packing: with the product as the reference, the radial RMS is the
// check's altitude RMS within the part of the horizontal packing the
// normal's tilt from the radial brings in.
TEST(Compare, AProductAgainstItselfAndItsOrbit) {
#ifndef QUELMAR_SAMPLEGEN
  GTEST_SKIP() << "needs quelmar-samplegen";
#else
  TempDir dir;
  const std::string orbit = fixture_path("sp3/s3a_tai_20min.sp3").string();
  generate({"--sp3", orbit, "--product", "p.nc"}, dir);
  const ToolRun itself = run_quelmar({"--compare", "p.nc", "p.nc", "-summary", "self.json"}, dir.path());
  ASSERT_EQ(itself.status, 0) << itself.err;
  const Json self = summary(dir, "self.json");
  EXPECT_EQ(self["pairs"][0]["difference_mm"]["3d"]["maximum"], 0.0);
  EXPECT_EQ(self["pairs"][0]["epochs"]["compared"], 1141);
  EXPECT_EQ(self["sources"][0]["kind"], "product");

  const ToolRun check = run_quelmar({"-sp3", orbit, "-netcdf", "p.nc", "-summary", "check.json"}, dir.path());
  ASSERT_EQ(check.status, 0) << check.err;
  const ToolRun pair = run_quelmar({"--compare", "p.nc", orbit, "-summary", "pair.json"}, dir.path());
  ASSERT_EQ(pair.status, 0) << pair.err;
  const Json c = summary(dir, "check.json");
  const Json p = summary(dir, "pair.json");
  EXPECT_EQ(p["pairs"][0]["epochs"]["compared"], c["epochs"]["compared"]);
  const double check_rms = c["altitude_difference_mm"]["rms"];
  const double radial_rms = p["pairs"][0]["difference_mm"]["radial"]["rms"];
  EXPECT_NEAR(radial_rms, check_rms, 0.05 * check_rms);
  EXPECT_GT(check_rms, 0.01);  // the packing's, not nothing
#endif
}

// Three sources: each against the reference in turn, the table of every
// pair, and the summary and -diffs file that a script and a plot read.
TEST(Compare, ThreeSourcesWithTheirSummaryAndDiffsFile) {
#ifndef QUELMAR_SAMPLEGEN
  GTEST_SKIP() << "needs quelmar-samplegen";
#else
  TempDir dir;
  const std::string orbit = fixture_path("sp3/s3a_tai_20min.sp3").string();
  generate({"--sp3", orbit, "--orbit", "copy.pos", "--product", "p.nc"}, dir);
  const ToolRun run = run_quelmar(
      {"-frame", "inertial", "--compare", "copy.pos", orbit, "p.nc", "-summary", "s.json", "-diffs", "d.nc"},
      dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The lines that are no rows, and the last table's.
  std::vector<std::string> marks;
  std::istringstream in(run.out);
  bool table = false;
  for (std::string line; std::getline(in, line);) {
    table = table || line.rfind("*** RMS of every pair", 0) == 0;
    if (line.rfind("***", 0) == 0 || table) marks.push_back(line.substr(0, 40));
  }
  const std::vector<std::string> expected = {
      "*** SUCCESS reading pos-vek file. 20 rec", "*** SUCCESS reading SP3 file. 20 records",
      "*** SUCCESS reading netCDF file. 1141 ep", "*** Comparing " + orbit.substr(0, 26),
      "*** SUCCESS comparing " + orbit.substr(0, 18), "*** Comparing p.nc with the reference co",
      "*** SUCCESS comparing p.nc with copy.pos", "*** RMS of every pair, mm: source, refer",
      "     2       1          20        0.0000", "     3       1          20        0.0344",
      "     3       2          20        0.0344"};
  EXPECT_EQ(marks, expected) << run.out;

  const Json s = summary(dir, "s.json");
  EXPECT_EQ(s["mode"], "compare");
  EXPECT_EQ(s["frame"], "inertial");
  ASSERT_EQ(s["sources"].size(), 3u);
  EXPECT_EQ(s["sources"][0]["format"], "posvek");
  EXPECT_EQ(s["sources"][1]["format"], "sp3");
  EXPECT_EQ(s["sources"][1]["satellite"]["satellite"], "Sentinel-3A");
  EXPECT_EQ(s["sources"][2]["product"]["layout"], "grouped");
  ASSERT_EQ(s["pairs"].size(), 3u);
  for (const Json& pair : s["pairs"]) {
    EXPECT_EQ(pair["days"].size(), 1u);
    EXPECT_EQ(pair["days"][0]["date"], "2018-12-24");
    EXPECT_EQ(pair["days"][0]["difference_mm"], pair["difference_mm"]) << "one day: its figures are the span's";
    EXPECT_TRUE(pair.contains("signatures"));
  }
  EXPECT_EQ(s["pairs"][2]["reference"], 2);
  EXPECT_EQ(s["pairs"][2]["other"], 3);

  int ncid = -1;
  ASSERT_EQ(nc_open((dir.path() / "d.nc").c_str(), NC_NOWRITE, &ncid), NC_NOERR);
  int dim = -1;
  std::size_t pairs = 0, epochs = 0;
  ASSERT_EQ(nc_inq_dimid(ncid, "pair", &dim), NC_NOERR);
  ASSERT_EQ(nc_inq_dimlen(ncid, dim, &pairs), NC_NOERR);
  ASSERT_EQ(nc_inq_dimid(ncid, "time", &dim), NC_NOERR);
  ASSERT_EQ(nc_inq_dimlen(ncid, dim, &epochs), NC_NOERR);
  EXPECT_EQ(pairs, 2u);
  EXPECT_EQ(epochs, 20u);
  int var = -1;
  std::vector<double> radial(pairs * epochs);
  ASSERT_EQ(nc_inq_varid(ncid, "radial_difference", &var), NC_NOERR);
  ASSERT_EQ(nc_get_var_double(ncid, var, radial.data()), NC_NOERR);
  for (std::size_t i = 0; i < epochs; ++i) EXPECT_EQ(radial[i], 0.0) << "the SP3 orbit against its copy, epoch " << i;
  EXPECT_NE(radial[epochs], 0.0) << "the product against the orbit: its packing";
  std::vector<signed char> status(pairs * epochs);
  ASSERT_EQ(nc_inq_varid(ncid, "comparison_status", &var), NC_NOERR);
  ASSERT_EQ(nc_get_var_schar(ncid, var, status.data()), NC_NOERR);
  for (const signed char s : status) EXPECT_EQ(s, 0);
  char* format = nullptr;
  const std::size_t second[1] = {1};
  ASSERT_EQ(nc_inq_varid(ncid, "source_format", &var), NC_NOERR);
  ASSERT_EQ(nc_get_var1_string(ncid, var, second, &format), NC_NOERR);
  EXPECT_STREQ(format, "sp3");
  nc_free_string(1, &format);
  nc_close(ncid);
#endif
}

// Every refusal, with its whole output and status; and sources that share
// no epoch.
TEST(Compare, RefusalsAndNothingInCommon) {
  TempDir dir;
  for (const char* fixture : {"sp3/s3a_tai_20min.sp3", "sp3/ja2_tai_20min.sp3", "broken/orbit_garbage.bin",
                              "broken/orbit_out_of_order.pos", "broken/damaged_netcdf3.nc"}) {
    const std::string name = std::filesystem::path(fixture).filename().string();
    std::filesystem::copy_file(fixture_path(fixture), dir.path() / name);
  }
  const std::string s3a = "*** SUCCESS reading SP3 file. 20 records\n";
  const std::string usage_fault = "ERROR: --compare needs at least two sources (the reference first), not 1\n";
  expect_runs(
      {
          {{"--compare", "s3a_tai_20min.sp3"}, "", usage_fault, 1},
          {{"--compare", "-sp3", "s3a_tai_20min.sp3", "ja2_tai_20min.sp3"},
           "",
           "ERROR: --compare takes each source as a word of its own, not with -sp3: the kind and format of a source "
           "are read from its content\n",
           1},
          {{"--compare", "s3a_tai_20min.sp3", "s3a_tai_20min.sp3", "-step", "-5"},
           "",
           "ERROR: -step takes a number of seconds above 0, not \"-5\"\n",
           1},
          {{"--compare", "s3a_tai_20min.sp3", "s3a_tai_20min.sp3", "-step", "1e-7"},
           s3a + s3a,
           "ERROR: -step 1e-7 gives more than 2147483647 epochs over the span of s3a_tai_20min.sp3\n",
           1},
          {{"--compare", "s3a_tai_20min.sp3", "s3a_tai_20min.sp3", "-frame", "celestial"},
           "",
           "ERROR: -frame takes earth-fixed or inertial, not \"celestial\"\n",
           1},
          {{"--compare", "s3a_tai_20min.sp3", "s3a_tai_20min.sp3", "-helmert", "6"},
           "",
           "ERROR: -helmert takes 3 or 7, not \"6\"\n",
           1},
          {{"--compare", "s3a_tai_20min.sp3", "ja2_tai_20min.sp3", "-summary", "ja2_tai_20min.sp3"},
           "",
           "ERROR: Summary file ja2_tai_20min.sp3 is an input file\n",
           1},
          {{"--compare", "s3a_tai_20min.sp3", "ja2_tai_20min.sp3", "-diffs", "./ja2_tai_20min.sp3"},
           "",
           "ERROR: Diffs file ./ja2_tai_20min.sp3 is an input file\n",
           1},
          {{"--compare", "s3a_tai_20min.sp3", "missing.pos"},
           s3a,
           "ERROR: Could not open source missing.pos: No such file or directory\n",
           1},
          {{"--compare", "s3a_tai_20min.sp3", "orbit_out_of_order.pos"},
           s3a,
           "ERROR: Epochs must increase strictly at line 9 of file orbit_out_of_order.pos\n"
           "ERROR: Could not read file orbit_out_of_order.pos\n",
           1},
          {{"--compare", "s3a_tai_20min.sp3", "orbit_garbage.bin"},
           s3a,
           "ERROR: Source orbit_garbage.bin is neither an orbit file nor a product that quelmar reads\n",
           2},
          {{"--compare", "s3a_tai_20min.sp3", "damaged_netcdf3.nc"},
           s3a,
           "ERROR: NetCDF: Attempting netcdf-4 operation on netcdf-3 file\n"
           "ERROR: quelmar could not process damaged_netcdf3.nc\n",
           2},
          {{"--compare", "s3a_tai_20min.sp3", "ja2_tai_20min.sp3"},
           s3a + s3a,
           "ERROR: The source ja2_tai_20min.sp3 is of Jason-2 (satellite L27) but s3a_tai_20min.sp3 is of "
           "Sentinel-3A (satellite L74); give -any-satellite to compare them all the same\n",
           5},
          {{"--compare", "s3a_tai_20min.sp3", "ja2_tai_20min.sp3", "-any-satellite"},
           s3a + s3a +
               "*** Comparing ja2_tai_20min.sp3 with the reference s3a_tai_20min.sp3, earth-fixed frame\n"
               "*** SUCCESS comparing ja2_tai_20min.sp3 with s3a_tai_20min.sp3. RMS of position difference: radial "
               "= 0.000000 mm, along-track = 0.000000 mm, cross-track = 0.000000 mm, 3-D = 0.000000 mm\n",
           "WARNING: No epoch of ja2_tai_20min.sp3 was compared with s3a_tai_20min.sp3: reference epochs 20, before "
           "it 0, after it 20, across a hole in it 0, across a hole in the reference 0, not interpolated 0; "
           "reference TAI 599003760.0 = 2018-12-24T21:55:23Z to TAI 599004900.0 = 2018-12-24T22:14:23Z, "
           "ja2_tai_20min.sp3 TAI 273445200.0 = 2008-08-30T20:59:27Z to TAI 273446340.0 = 2008-08-30T21:18:27Z\n",
           3},
      },
      dir.path());
}

// A product's epochs that give no position are left out of it as a source,
// and counted: an altitude of the fill value, an empty epoch, and epochs not
// after the one kept before them, wherever the slices it is read in begin
// and end (QUELMAR_SLICE_EPOCHS: slices of 2 and 3 epochs on 1 and 2 threads).
TEST(Compare, AProductsEpochsWithoutAPositionAreLeftOutAndCounted) {
  TempDir dir;
  std::vector<Epoch> epochs;
  // An epoch of the base product's, and a position moving on.
  const auto epoch_at = [](const char* ttai, int k) { return Epoch{ttai, 1000 * k, 358000000 + 1000 * k, 0, 0}; };
  const char* const times[] = {"516715000", "516715001", "516715001", "516715002", "NaN",
                               "516715000.5", "516715003", "516715004", "516715005", "516715006",
                               "516715007", "516715008", "516715009", "516715010"};
  for (int k = 0; k < 14; ++k) epochs.push_back(epoch_at(times[k], k));
  epochs[3].altitude = kFill;  // 516715002: no altitude
  cdl_to_netcdf4(product_with(epochs), dir.path() / "p.nc");
  std::string first_summary;
  for (const char* slices : {"", "2", "3"}) {
    for (const char* threads : {"1", "2"}) {
      SCOPED_TRACE(std::string("-threads ") + threads + ", slices of " + slices + " epochs");
      if (*slices == '\0') {
        unsetenv("QUELMAR_SLICE_EPOCHS");
      } else {
        setenv("QUELMAR_SLICE_EPOCHS", slices, 1);
      }
      const ToolRun run = run_quelmar({"-threads", threads, "--compare", "p.nc", "p.nc", "-summary", "s.json"}, dir.path());
      unsetenv("QUELMAR_SLICE_EPOCHS");
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "*** SUCCESS reading netCDF file. 10 epochs");
      const Json s = summary(dir, "s.json");
      const Json& left_out = s["sources"][0]["product"]["left_out"];
      EXPECT_EQ(left_out["altitude_missing"], 1);
      EXPECT_EQ(left_out["epoch_missing"], 1);
      EXPECT_EQ(left_out["not_increasing"], 2);
      EXPECT_EQ(s["pairs"][0]["epochs"]["compared"], 10);
      const std::string text = read_file(dir.path() / "s.json");
      if (first_summary.empty()) first_summary = text;
      EXPECT_EQ(text, first_summary);
    }
  }
}

// Products and an orbit compared, with a hole in the orbit and epochs of the
// products beyond it, give the same report, messages, status, summary and
// -diffs file on one thread and on several, and with the products read and
// the epochs compared in slices and blocks of a few epochs
// (QUELMAR_SLICE_EPOCHS: many in flight at once) or of the tool's lengths.
TEST(Compare, TheSameOutputsWhateverTheThreadsAndLengths) {
#ifndef QUELMAR_SAMPLEGEN
  GTEST_SKIP() << "needs quelmar-samplegen";
#else
  TempDir dir;
  const std::vector<std::string> common = {"--orbit-duration", "21600", "--gap-start", "9000", "--gap-duration",
                                           "600", "--outside", "30", "--rate", "2"};
  std::vector<std::string> first = common;
  first.insert(first.end(), {"--orbit", "orbit.pos", "--product", "p.nc"});
  generate(first, dir);
  std::vector<std::string> second = common;
  second.insert(second.end(), {"--orbit", "unused.pos", "--product", "q.nc", "--radial-bias-mm", "3"});
  generate(second, dir);
  struct Outcome {
    ToolRun run;
    std::string summary;
    std::string diffs;
  };
  const auto run_with = [&](const char* threads, const char* slice_epochs) {
    if (*slice_epochs == '\0') {
      unsetenv("QUELMAR_SLICE_EPOCHS");
    } else {
      setenv("QUELMAR_SLICE_EPOCHS", slice_epochs, 1);
    }
    Outcome o;
    o.run = run_quelmar({"-threads", threads, "--compare", "p.nc", "q.nc", "orbit.pos", "-summary", "s.json", "-diffs",
                         "d.nc"},
                        dir.path());
    unsetenv("QUELMAR_SLICE_EPOCHS");
    o.summary = read_file(dir.path() / "s.json");
    o.diffs = diffs_bytes(dir.path() / "d.nc");
    std::filesystem::remove(dir.path() / "s.json");
    std::filesystem::remove(dir.path() / "d.nc");
    return o;
  };
  const Outcome reference = run_with("1", "");
  ASSERT_EQ(reference.run.status, 0) << reference.run.err;
  // The second product's every epoch, and the orbit at all but the 60
  // beyond it and those across its hole: the hole's own 1200 and the
  // interpolation windows' reach on either side, under a minute each.
  const std::size_t product_epochs = 43200 + 60;
  const std::size_t skipped = 2 * product_epochs - rows(reference.run.out).size();
  EXPECT_GT(skipped, 60u + 1200u);
  EXPECT_LT(skipped, 60u + 1200u + 2 * 2 * 60);
  for (const char* slices : {"", "7", "1000"}) {
    for (const char* threads : {"1", "2", "7"}) {
      SCOPED_TRACE(std::string("-threads ") + threads + ", slices and blocks of " + slices + " epochs");
      const Outcome o = run_with(threads, slices);
      expect_same_text(o.run.out, reference.run.out, "standard output");
      EXPECT_EQ(o.run.err, reference.run.err);
      EXPECT_EQ(o.run.status, reference.run.status);
      EXPECT_EQ(o.summary, reference.summary);
      EXPECT_TRUE(o.diffs == reference.diffs) << "the -diffs files differ";
    }
  }
#endif
}

}  // namespace
}  // namespace quelmar_test
