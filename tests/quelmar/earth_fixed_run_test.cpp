// The run's step for an orbit read in an inertial frame, as a run meets it
// (contained, as a process of its own): refused without -eop, turned
// Earth-fixed with it, and every fault of the -eop file or of its span told
// with the file, the line or the record, and the hint; an Earth-fixed orbit
// left alone with a warning. The readers of inertial formats set the frame;
// here the orbit is python3-erfa's table (tests/fixtures/earth/inertial_2008.txt).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "inertial_table.hpp"
#include "io/process_exit.hpp"
#include "quelmar/earth_fixed_run.hpp"
#include "run_tool.hpp"
#include "time/gps_tai.hpp"
#include "time/tai_text.hpp"

namespace quelmar_test {
namespace {

struct StepRun {
  int status = -1;
  std::string err;
  OrbitTable orbit;
};

// The step on the table's EME2000 positions (one more sample at `extra`
// when it is not 0) read from "orbit.oem" in `frame`, with `eop` as -eop.
StepRun step(ReferenceFrame frame, const char* eop, double extra = 0.0) {
  StepRun r;
  for (const InertialRow& row : inertial_rows("inertial_2008.txt")) {
    r.orbit.append(row.epoch, row.eme2000[0], row.eme2000[1], row.eme2000[2]);
  }
  if (extra != 0.0) r.orbit.append(extra, 7.0e6, 0.0, 0.0);
  testing::internal::CaptureStderr();
  r.status = run_contained([&] {
    make_orbit_earth_fixed(&r.orbit, frame, "orbit.oem", eop, 2);
    return kExitSuccess;
  });
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

TEST(EarthFixedRun, TurnsAnInertialOrbitWithTheEarthOrientationFile) {
  const std::string eop = fixture_path("earth/c04_14_2008.txt").string();
  const StepRun r = step(ReferenceFrame::kEme2000, eop.c_str());
  EXPECT_EQ(r.status, kExitSuccess);
  EXPECT_EQ(r.err, "");
  const std::vector<InertialRow> rows = inertial_rows("inertial_2008.txt");
  ASSERT_EQ(r.orbit.size(), static_cast<std::int32_t>(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_LT(std::hypot(r.orbit.x[i] - rows[i].itrf[0], r.orbit.y[i] - rows[i].itrf[1], r.orbit.z[i] - rows[i].itrf[2]),
              1e-4)
        << rows[i].utc;
  }
}

TEST(EarthFixedRun, RefusesWhatItCannotTurn) {
  TempDir dir;
  const std::string sp3 = fixture_path("sp3/ja2_tai_20min.sp3").string();
  const std::string c04 = fixture_path("earth/c04_14_2008.txt").string();
  std::string c04_text = read_fixture("earth/c04_14_2008.txt");
  c04_text.replace(c04_text.find("2008   8  29"), 12, "2008   8  2x");
  const std::string broken = dir.write("broken.txt", c04_text).string();
  const StepRun without = step(ReferenceFrame::kEme2000, nullptr);
  EXPECT_EQ(without.status, kExitFailure);
  EXPECT_EQ(without.err,
            "ERROR: The orbit file orbit.oem gives its positions in the inertial frame EME2000: give the Earth's "
            "orientation with -eop FILE (an IERS EOP 14 or 20 C04 series, or a finals2000A file)\n");
  const StepRun gcrf = step(ReferenceFrame::kGcrf, nullptr);
  EXPECT_EQ(gcrf.err.substr(0, 79), "ERROR: The orbit file orbit.oem gives its positions in the inertial frame GCRF:");

  const StepRun orbit_given = step(ReferenceFrame::kEme2000, sp3.c_str());
  EXPECT_EQ(orbit_given.status, kExitFailure);
  EXPECT_EQ(orbit_given.err, "ERROR: Not an Earth orientation file quelmar reads (an IERS EOP 14 or 20 C04 series, "
                             "or a finals2000A file): " + sp3 + "\nHINT: " + sp3 +
                                 " is an SP3 orbit file, not an Earth orientation file: give it with -sp3\n");

  const StepRun cut = step(ReferenceFrame::kEme2000, broken.c_str());
  EXPECT_EQ(cut.status, kExitFailure);
  EXPECT_EQ(cut.err, "ERROR: Invalid date at line 22 of the Earth orientation file " + broken + "\n");

  const StepRun missing = step(ReferenceFrame::kEme2000, "none.txt");
  EXPECT_EQ(missing.err, "ERROR: Could not read the Earth orientation file none.txt\n");

  const double beyond = 274060833.0 - 19.0 - 43200.0 + 1.0;  // 2008-09-07 00:00:01 UTC, GPS s
  const StepRun outside = step(ReferenceFrame::kEme2000, c04.c_str(), beyond);
  EXPECT_EQ(outside.status, kExitFailure);
  EXPECT_EQ(outside.err, "ERROR: Record 13 of the orbit file orbit.oem: " + tai_text(tai_from_gps(beyond)) +
                             " lies outside the Earth orientation file " + c04 + ", which covers " +
                             tai_text(272678433.0) + " to " + tai_text(274060833.0) + "\n");
}

TEST(EarthFixedRun, LeavesAnEarthFixedOrbitAloneWithAWarning) {
  const StepRun r = step(ReferenceFrame::kEarthFixed, "eop.txt");
  EXPECT_EQ(r.status, kExitSuccess);
  EXPECT_EQ(r.err, "WARNING: The orbit file orbit.oem is Earth-fixed: the Earth orientation file eop.txt is not read\n");
  EXPECT_EQ(r.orbit.x.front(), inertial_rows("inertial_2008.txt").front().eme2000[0]);
  EXPECT_EQ(step(ReferenceFrame::kEarthFixed, nullptr).err, "");
}

}  // namespace
}  // namespace quelmar_test
