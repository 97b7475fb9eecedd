// An orbit table in an inertial frame turned Earth-fixed: the positions of
// python3-erfa's table (tests/fixtures/earth/inertial_2008.txt) back to
// their ITRF ones, an Earth-fixed orbit left alone, and a sample beyond the
// Earth orientation file refused with the record and both files named.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "earth/earth_orientation_file.hpp"
#include "inertial_table.hpp"
#include "orbit/earth_fixed_orbit.hpp"
#include "run_tool.hpp"
#include "time/gps_tai.hpp"
#include "time/leap_seconds.hpp"
#include "time/tai_text.hpp"

namespace quelmar_test {
namespace {

// EXPECT_TRUE rather than ASSERT_TRUE, because gtest's fatal assertions can't be used in a
// function that returns a value. If the read fails, the test is marked failed but goes on with
// whatever the table holds.
EarthOrientationTable eop_2008() {
  EarthOrientationTable eop;
  std::string fault;
  EXPECT_TRUE(read_earth_orientation_file(fixture_path("earth/c04_14_2008.txt").c_str(), builtin_leap_seconds(),
                                          &eop, &fault))
      << fault;
  return eop;
}

// The table's rows as an orbit in `frame`.
OrbitTable orbit_of(const std::vector<InertialRow>& rows, ReferenceFrame frame) {
  OrbitTable orbit;
  for (const InertialRow& row : rows) {
    // Any frame other than the two inertial ones falls through to the ITRF column, which is how
    // kEarthFixed gets its positions.
    const std::array<double, 3>& p = frame == ReferenceFrame::kGcrf      ? row.gcrf
                                     : frame == ReferenceFrame::kEme2000 ? row.eme2000
                                                                         : row.itrf;
    orbit.append(row.epoch, p[0], p[1], p[2]);
  }
  return orbit;
}

TEST(EarthFixedOrbit, TurnsEachInertialFrameIntoTheItrf) {
  const std::vector<InertialRow> rows = inertial_rows("inertial_2008.txt");
  const EarthOrientationTable eop = eop_2008();
  for (const ReferenceFrame frame : {ReferenceFrame::kGcrf, ReferenceFrame::kEme2000}) {
    OrbitTable orbit = orbit_of(rows, frame);
    std::string fault;
    ASSERT_TRUE(turn_earth_fixed(&orbit, frame, "orbit.oem", eop, 3, &fault)) << fault;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Exact comparison: the turn may change positions only, so an epoch must come back with the
      // same bits.
      EXPECT_EQ(orbit.t[i], rows[i].epoch);
      // The bound is on the straight-line distance between the two points, so errors on the three
      // axes count together.
      EXPECT_LT(std::hypot(orbit.x[i] - rows[i].itrf[0], orbit.y[i] - rows[i].itrf[1], orbit.z[i] - rows[i].itrf[2]),
                1e-4)
          << reference_frame_name(frame) << " " << rows[i].utc;
    }
  }
}

TEST(EarthFixedOrbit, GivesTheSameBitsOnAnyNumberOfThreads) {
  // A day of samples every 10 s, each an EME2000 position of the table in
  // turn, so that every thread has some.
  const std::vector<InertialRow> rows = inertial_rows("inertial_2008.txt");
  const EarthOrientationTable eop = eop_2008();
  OrbitTable day;
  for (int i = 0; i < 8640; ++i) {
    const InertialRow& row = rows[i % rows.size()];
    // Epochs start at the table's first and end 86390 s later. From the second sample on, a
    // position need not belong to its epoch, which is harmless here since the two runs are
    // compared only with each other.
    day.append(rows.front().epoch + 10.0 * i, row.eme2000[0], row.eme2000[1], row.eme2000[2]);
  }
  // The turn works in place, so each run gets its own copy and `day` stays as the unturned
  // reference.
  OrbitTable one = day;
  OrbitTable many = day;
  std::string fault;
  ASSERT_TRUE(turn_earth_fixed(&one, ReferenceFrame::kEme2000, "orbit.oem", eop, 1, &fault)) << fault;
  ASSERT_TRUE(turn_earth_fixed(&many, ReferenceFrame::kEme2000, "orbit.oem", eop, 6, &fault)) << fault;
  EXPECT_EQ(one.x, many.x);
  EXPECT_EQ(one.y, many.y);
  EXPECT_EQ(one.z, many.z);
  // Without this, a turn that changed nothing would pass the three equalities above.
  EXPECT_NE(one.x, day.x);
}

TEST(EarthFixedOrbit, LeavesAnEarthFixedOrbitAsItIs) {
  const std::vector<InertialRow> rows = inertial_rows("inertial_2008.txt");
  OrbitTable orbit = orbit_of(rows, ReferenceFrame::kEarthFixed);
  const OrbitTable before = orbit;
  std::string fault;
  // The empty orientation table is deliberate: an Earth-fixed orbit must succeed without a single
  // entry to look up.
  ASSERT_TRUE(turn_earth_fixed(&orbit, ReferenceFrame::kEarthFixed, "orbit.sp3", EarthOrientationTable{}, 1, &fault));
  EXPECT_EQ(orbit.x, before.x);
  EXPECT_EQ(orbit.z, before.z);
}

TEST(EarthFixedOrbit, RefusesASampleBeyondTheEarthOrientationFile) {
  const std::vector<InertialRow> rows = inertial_rows("inertial_2008.txt");
  const EarthOrientationTable eop = eop_2008();
  OrbitTable orbit = orbit_of(rows, ReferenceFrame::kGcrf);
  const double beyond = eop.t.back() + 60.0;
  // The only sample outside the table. It sits at index rows.size(), and the message counts
  // records from 1, hence rows.size() + 1 below.
  orbit.append(beyond, 7.0e6, 0.0, 0.0);
  std::string fault;
  EXPECT_FALSE(turn_earth_fixed(&orbit, ReferenceFrame::kGcrf, "orbit.oem", eop, 2, &fault));
  EXPECT_EQ(fault, "Record " + std::to_string(rows.size() + 1) + " of the orbit file orbit.oem: " +
                       tai_text(tai_from_gps(beyond)) + " lies outside the Earth orientation file " + eop.path +
                       ", which covers " + tai_text(tai_from_gps(eop.t.front())) + " to " +
                       tai_text(tai_from_gps(eop.t.back())));
  // A refusal is not all or nothing: the refused sample keeps its inertial position while the
  // first one has already been turned. A caller must therefore not take a false return to mean an
  // untouched orbit.
  EXPECT_EQ(orbit.x.back(), 7.0e6);
  EXPECT_LT(std::abs(orbit.x.front() - rows.front().itrf[0]), 1e-4);
}

}  // namespace
}  // namespace quelmar_test
