// The orbit interpolation checked through the tool on real orbits, each
// thinned to every second record, with a product of the records left out:
// quelmar reads the thinned file, interpolates at the left-out epochs, and
// its differences file holds the interpolation's error (and the product's
// packing, tests/support/thinned_sp3.hpp). A fault in an orbit reader's time
// scales or records, or in the interpolation, makes metres.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "netcdf_values.hpp"
#include "run_tool.hpp"
#ifdef QUELMAR_PRODUCT_WRITER
#include "samplegen/product_writer.hpp"
#endif
#include "thinned_eof.hpp"
#include "thinned_sp3.hpp"

namespace quelmar_test {
namespace {

// One real orbit file, how it is thinned, and what the run on it must give.
struct ThinnedOrbit {
  const char* name;
  const char* fixture;  // under tests/fixtures
  std::optional<ThinnedSp3> (*thin)(const std::string& path, std::string* error);
  std::int64_t epochs, kept_epochs;
  double first_left_out_tai;  // TAI s since 2000-01-01, the file's second record
  double first_tolerance;     // s, the fraction of the file's text
  const char* option;         // quelmar's for the format
  const char* thinned_file;   // the thinned orbit's name
  const char* reader_line;    // the first line of the report
  int compared;               // the left-out epochs inside the thinned orbit
  // Bounds, m: the RMS and the largest of the radial and altitude
  // differences, and the largest 3-D distance.
  double rms_bound, largest_bound, distance_bound;
};

void PrintTo(const ThinnedOrbit& c, std::ostream* os) { *os << c.name; }

class ThinnedRealOrbits : public ::testing::TestWithParam<ThinnedOrbit> {};

TEST_P(ThinnedRealOrbits, RestoreLeftOutRecordsThroughTheTool) {
#ifndef QUELMAR_PRODUCT_WRITER
  GTEST_SKIP() << "the sample generator's product writer is not built";
#else
  const ThinnedOrbit& c = GetParam();
  std::string error;
  const std::optional<ThinnedSp3> thinned = c.thin(fixture_path(c.fixture), &error);
  ASSERT_TRUE(thinned) << error;
  EXPECT_EQ(thinned->epochs, c.epochs);
  EXPECT_EQ(thinned->kept_epochs, c.kept_epochs);
  const std::size_t left_out = static_cast<std::size_t>(c.epochs - c.kept_epochs);
  ASSERT_EQ(thinned->left_out_tai.size(), left_out);
  EXPECT_NEAR(thinned->left_out_tai.front(), c.first_left_out_tai, c.first_tolerance);
  const std::optional<samplegen::PackedProduct> product = left_out_product(*thinned, &error);
  ASSERT_TRUE(product) << error;

  TempDir dir;
  dir.write(c.thinned_file, thinned->text);
  samplegen::write_product((dir.path() / "product.nc").string(), *product);
  const ToolRun run =
      run_quelmar({c.option, c.thinned_file, "-netcdf", "product.nc", "-diffs", "diffs.nc", "-threads", "1"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(run.out.starts_with(c.reader_line)) << run.out.substr(0, 200);

  const std::filesystem::path diffs = dir.path() / "diffs.nc";
  const std::vector<signed char> status = read_values<signed char>(diffs, "epoch_status");
  const std::vector<double> radial = read_values<double>(diffs, "radial_difference");
  const std::vector<double> along = read_values<double>(diffs, "along_track_difference");
  const std::vector<double> cross = read_values<double>(diffs, "cross_track_difference");
  const std::vector<double> altitude = read_values<double>(diffs, "altitude_difference");
  ASSERT_EQ(status.size(), left_out);
  EXPECT_EQ(status.back(), 2);  // after the orbit
  double radial_squares = 0.0, altitude_squares = 0.0, radial_max = 0.0, altitude_max = 0.0, distance_max = 0.0;
  int compared = 0;
  for (std::size_t i = 0; i < status.size(); ++i) {
    if (status[i] != 0) continue;
    ++compared;
    radial_squares += radial[i] * radial[i];
    altitude_squares += altitude[i] * altitude[i];
    radial_max = std::max(radial_max, std::fabs(radial[i]));
    altitude_max = std::max(altitude_max, std::fabs(altitude[i]));
    distance_max = std::max(distance_max, std::sqrt(radial[i] * radial[i] + along[i] * along[i] + cross[i] * cross[i]));
  }
  ASSERT_EQ(compared, c.compared);
  EXPECT_LT(std::sqrt(radial_squares / compared), c.rms_bound);
  EXPECT_LT(std::sqrt(altitude_squares / compared), c.rms_bound);
  EXPECT_LT(radial_max, c.largest_bound);
  EXPECT_LT(altitude_max, c.largest_bound);
  EXPECT_LT(distance_max, c.distance_bound);
#endif
}

std::optional<ThinnedSp3> thin_sp3_of_one_satellite(const std::string& path, std::string* error) {
  return thin_sp3(path, "", error);
}

INSTANTIATE_TEST_SUITE_P(
    Orbit, ThinnedRealOrbits,
    ::testing::Values(
        // The real restituted orbit's first ten minutes (60 records at 10 s)
        // thinned to 20 s: the product holds the 30 left-out records, of
        // which the last lies after the thinned orbit. Measured: 29 epochs
        // compared, radial and altitude RMS 0.029 mm, largest 0.049 mm (the
        // product's altitude packing, 0.1 mm, makes up to 0.05 mm), the
        // radial and altitude bounds a few times that; largest 3-D distance
        // 5.0 mm, the latitude and longitude packing's, its bound a little
        // under twice that. A fault in the TAI epochs (a second off) makes
        // kilometres. TAI=2023-08-23T12:32:26.035127 is the second record.
        ThinnedOrbit{"Eof", "eof/s1a_resorb_10min.EOF", thin_eof, 60, 30, 746109146.035127, 1e-6, "-eof",
                     "thinned.EOF", "*** SUCCESS reading EOF file. 30 records\n", 29, 1e-4, 2e-4, 1e-2},
        // Four hours of Jason-2 (60 s, TAI) thinned to 120 s. Measured: 119
        // epochs compared (the last left-out epoch lies after the thinned
        // orbit), radial RMS 0.74 mm, largest 4.2 mm; the altitude
        // difference the same to 0.01 mm; largest 3-D distance 8.2 mm, of
        // which the product's latitude and longitude packing makes up to
        // 7.5 mm horizontally. The bounds are a little under twice that.
        // 2008-08-30 21:01:00 TAI is the second epoch.
        ThinnedOrbit{"Sp3", "sp3/ja2_tai_4h.sp3", thin_sp3_of_one_satellite, 240, 120, 273445260.0, 0.0, "-sp3",
                     "thinned.sp3", "*** SUCCESS reading SP3 file. 120 records\n", 119, 1.5e-3, 1e-2, 1.5e-2}),
    [](const ::testing::TestParamInfo<ThinnedOrbit>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quelmar_test
