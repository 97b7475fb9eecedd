// The SP3 interpolation checked through the tool on a real orbit: four hours
// of Jason-2 (tests/fixtures/sp3/ja2_tai_4h.sp3, 60 s, TAI) thinned to every
// second epoch (120 s), and a product of the 120 left-out records; quelmar
// reads the thinned file, interpolates at the left-out epochs, and its
// differences file holds the interpolation's error. Measured: 119 epochs
// compared (the last left-out epoch lies after the thinned orbit), radial RMS
// 0.74 mm, largest 4.2 mm; the altitude difference the same to 0.01 mm;
// largest 3-D distance 8.2 mm, of which the product's latitude and longitude
// packing makes up to 7.5 mm horizontally (tests/support/thinned_sp3.hpp). A
// fault in the SP3 time scales or in the interpolation makes metres.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "netcdf_values.hpp"
#include "run_tool.hpp"
#ifdef QUELMAR_PRODUCT_WRITER
#include "samplegen/product_writer.hpp"
#endif
#include "thinned_sp3.hpp"

namespace quelmar_test {
namespace {

// The bounds, a little under twice the measured figures.
constexpr double kRmsBound = 1.5e-3;       // m, radial and altitude difference
constexpr double kLargestBound = 1e-2;     // m, radial and altitude difference
constexpr double kDistanceBound = 1.5e-2;  // m, 3-D

TEST(Sp3ProductCheck, ThinnedRealOrbitRestoresLeftOutRecordsThroughTheTool) {
#ifndef QUELMAR_PRODUCT_WRITER
  GTEST_SKIP() << "the sample generator's product writer is not built";
#else
  std::string error;
  const std::optional<ThinnedSp3> thinned = thin_sp3(fixture_path("sp3/ja2_tai_4h.sp3"), "", &error);
  ASSERT_TRUE(thinned) << error;
  EXPECT_EQ(thinned->epochs, 240);
  EXPECT_EQ(thinned->kept_epochs, 120);
  ASSERT_EQ(thinned->left_out_tai.size(), 120u);
  // 2008-08-30 21:01:00 TAI, the second epoch of the file.
  EXPECT_EQ(thinned->left_out_tai.front(), 273445260.0);
  const std::optional<samplegen::PackedProduct> product = left_out_product(*thinned, &error);
  ASSERT_TRUE(product) << error;

  TempDir dir;
  dir.write("thinned.sp3", thinned->text);
  samplegen::write_product((dir.path() / "product.nc").string(), *product);
  const ToolRun run =
      run_quelmar({"-sp3", "thinned.sp3", "-netcdf", "product.nc", "-diffs", "diffs.nc", "-threads", "1"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(run.out.starts_with("*** SUCCESS reading SP3 file. 120 records\n")) << run.out.substr(0, 200);

  const std::filesystem::path diffs = dir.path() / "diffs.nc";
  const std::vector<signed char> status = read_values<signed char>(diffs, "epoch_status");
  const std::vector<double> radial = read_values<double>(diffs, "radial_difference");
  const std::vector<double> along = read_values<double>(diffs, "along_track_difference");
  const std::vector<double> cross = read_values<double>(diffs, "cross_track_difference");
  const std::vector<double> altitude = read_values<double>(diffs, "altitude_difference");
  ASSERT_EQ(status.size(), 120u);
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
  ASSERT_EQ(compared, 119);
  EXPECT_LT(std::sqrt(radial_squares / compared), kRmsBound);
  EXPECT_LT(std::sqrt(altitude_squares / compared), kRmsBound);
  EXPECT_LT(radial_max, kLargestBound);
  EXPECT_LT(altitude_max, kLargestBound);
  EXPECT_LT(distance_max, kDistanceBound);
#endif
}

}  // namespace
}  // namespace quelmar_test
