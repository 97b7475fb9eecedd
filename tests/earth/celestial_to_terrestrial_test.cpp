// The rotation of the celestial frames into the ITRS against python3-erfa's
// own conversion of the same positions (tests/fixtures/earth/inertial_*.txt,
// made by tests/support/inertial_positions.py): a real Jason-2 orbit of
// 2008, and positions around the leap second at the end of 2016, the
// inserted second itself among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "earth/celestial_to_terrestrial.hpp"
#include "earth/earth_orientation_file.hpp"
#include "inertial_table.hpp"
#include "run_tool.hpp"
#include "time/leap_seconds.hpp"

namespace quelmar_test {
namespace {

// The largest distance between R p and `expected`, m, over the rows.
double distance(const Rotation& r, const std::array<double, 3>& p, const std::array<double, 3>& expected) {
  double out[3];
  rotate(r, p.data(), out);
  return std::hypot(out[0] - expected[0], out[1] - expected[1], out[2] - expected[2]);
}

struct TableCase {
  const char* table;
  const char* eop;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.table; }

class CelestialToTerrestrial : public ::testing::TestWithParam<TableCase> {};

TEST_P(CelestialToTerrestrial, AgreesWithTheIndependentConversionToATenthOfAMillimetre) {
  EarthOrientationTable eop;
  std::string fault;
  ASSERT_TRUE(read_earth_orientation_file(fixture_path(std::string("earth/") + GetParam().eop).c_str(),
                                          builtin_leap_seconds(), &eop, &fault))
      << fault;
  const Rotation bias = celestial_frame_to_gcrs(ReferenceFrame::kEme2000);
  double largest = 0.0;
  double bias_shift = 0.0;
  const std::vector<InertialRow> rows = inertial_rows(GetParam().table);
  ASSERT_GE(rows.size(), 7u);
  for (const InertialRow& row : rows) {
    EarthOrientation eo;
    ASSERT_TRUE(earth_orientation_at(eop, row.epoch, &eo, &fault)) << fault;
    const Rotation c2t = celestial_to_terrestrial(row.epoch, eo);
    const double from_gcrf = distance(c2t, row.gcrf, row.itrf);
    const double from_eme2000 = distance(composed(c2t, bias), row.eme2000, row.itrf);
    EXPECT_LT(from_gcrf, 1e-4) << row.utc;
    EXPECT_LT(from_eme2000, 1e-4) << row.utc;
    largest = std::max({largest, from_gcrf, from_eme2000});
    bias_shift = std::max(bias_shift, std::hypot(row.gcrf[0] - row.eme2000[0], row.gcrf[1] - row.eme2000[1],
                                                 row.gcrf[2] - row.eme2000[2]));
  }
  // The frame bias moves these positions by up to some 0.7 m: a bias applied
  // the wrong way round would be off by twice that.
  EXPECT_GT(bias_shift, 0.5);
  std::printf("%s: largest difference from python3-erfa %.4f mm\n", GetParam().table, largest * 1e3);
}

INSTANTIATE_TEST_SUITE_P(Tables, CelestialToTerrestrial,
                         ::testing::Values(TableCase{"inertial_2008.txt", "c04_14_2008.txt"},
                                           TableCase{"inertial_2016_leap.txt", "c04_14_2016_leap.txt"}),
                         [](const auto& info) {
                           std::string name = info.param.table;
                           return name.substr(0, name.find('.'));
                         });

TEST(CelestialFrameToGcrs, IsTheIdentityButForEme2000) {
  for (const ReferenceFrame frame : {ReferenceFrame::kGcrf, ReferenceFrame::kEarthFixed}) {
    const Rotation r = celestial_frame_to_gcrs(frame);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) EXPECT_EQ(r.m[i][j], i == j ? 1.0 : 0.0);
    }
  }
}

}  // namespace
}  // namespace quelmar_test
