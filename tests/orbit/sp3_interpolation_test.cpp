// A real SP3 orbit (four hours of Jason-2, 1336 km, 60 s, from the excerpt
// tests/fixtures/sp3/ja2_tai_4h.sp3) read and interpolated: with every second
// record left out (120 s between records), the 8-point interpolation restores
// the left-out records to well under a centimetre radially (measured: RMS
// 0.74 mm, largest 4.2 mm, at the table's ends; 0.59 mm and 1.9 mm where the
// window is centred). With three of four left out (240 s) the error is some
// seventy times larger, as an 8-point polynomial's error grows with a high
// power of the spacing.
#include <gtest/gtest.h>

#include "decimated_orbit.hpp"
#include "orbit/sp3_reader.hpp"
#include "run_tool.hpp"

namespace quelmar_test {
namespace {

TEST(Sp3Interpolation, RealOrbitRestoresLeftOutRecords) {
  OrbitTable orbit;
  testing::internal::CaptureStdout();
  ASSERT_EQ(readsp3file(&orbit, fixture_path("sp3/ja2_tai_4h.sp3").c_str(), nullptr), 0);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(orbit.size(), 240);

  const DecimationErrors every_second = decimation_errors(orbit, 2);
  EXPECT_EQ(every_second.compared, 119);
  EXPECT_LT(every_second.radial_rms, 1.5e-3);
  EXPECT_LT(every_second.radial_max, 1e-2);
  EXPECT_LT(every_second.distance_max, 1e-2);
  EXPECT_EQ(every_second.centred, 113);
  EXPECT_LT(every_second.centred_radial_rms, 1e-3);
  EXPECT_LT(every_second.centred_radial_max, 3e-3);

  const DecimationErrors every_fourth = decimation_errors(orbit, 4);
  EXPECT_GT(every_fourth.centred_radial_rms, 10 * every_second.centred_radial_rms);
}

}  // namespace
}  // namespace quelmar_test
