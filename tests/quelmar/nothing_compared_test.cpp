// A run that compares no product epoch ends with a status of its own (3), so
// that a script cannot take its RMS of zero for a perfect product; its report
// is the one it always was, and its summary and -diffs file are written.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "netcdf_values.hpp"
#include "product_inputs.hpp"
#include "run_tool.hpp"

namespace quelmar_test {
namespace {

TEST(NothingCompared, EndsWithStatus3AndWritesItsFiles) {
  TempDir dir;
  dir.write("orbit.pos", straight_orbit(first_records(12)));
  // One epoch before the orbit, one after it: the orbit of another day.
  cdl_to_netcdf4(product_with({{"516715000", 0, 0, 0, 0}, {"516716000", 0, 0, 0, 0}}), dir.path() / "product.nc");
  const ToolRun plain = run_quelmar({"-posvek", "orbit.pos", "-netcdf", "product.nc"}, dir.path());
  EXPECT_EQ(plain.out,
            "*** SUCCESS reading pos-vek file. 12 records\n"
            "WARNING: netCDF file time is before first time on orbit file: ttai = 516715000.000000\n"
            "WARNING: netCDF file time is after last time on orbit file: ttai = 516716000.000000\n"
            "*** SUCCESS interpolating netCDF file. RMS of orbit difference = 0.000000 mm!\n");
  EXPECT_EQ(plain.err,
            "WARNING: No epoch was compared: product epochs 2, before the orbit 1, after the orbit 1, orbit gap 0, "
            "interpolation failed 0, altitude missing 0; product TAI 516715000.0 = 2016-05-16T11:56:04Z to TAI "
            "516716000.0 = 2016-05-16T12:12:44Z, orbit TAI 516715219.0 = 2016-05-16T11:59:43Z to TAI 516715329.0 = "
            "2016-05-16T12:01:33Z\n");
  EXPECT_EQ(plain.status, 3);

  for (const char* threads : {"1", "2"}) {
    const ToolRun run = run_quelmar(
        {"-posvek", "orbit.pos", "-netcdf", "product.nc", "-summary", "s.json", "-diffs", "d.nc", "-threads", threads},
        dir.path());
    EXPECT_EQ(run.out, plain.out) << threads;
    EXPECT_EQ(run.err, plain.err) << threads;
    EXPECT_EQ(run.status, 3) << threads;
    const nlohmann::json summary = nlohmann::json::parse(read_file(dir.path() / "s.json"));
    EXPECT_EQ(summary["epochs"]["product"], 2) << threads;
    EXPECT_EQ(summary["epochs"]["compared"], 0) << threads;
    // Before the orbit, after the orbit.
    EXPECT_EQ(read_values<signed char>(dir.path() / "d.nc", "epoch_status"), (std::vector<signed char>{1, 2}));
  }
}

// The warning's dates are UTC through the leap-second table: across a leap
// second, and none for an instant without a UTC date (the inserted second
// itself, or before the table's first step in 1972).
TEST(NothingCompared, GivesTheUtcDatesOfBothSpans) {
  const struct {
    const char* tai;
    const char* text;
  } cases[] = {
      {"64390058.8", "TAI 64390058.8 = 2002-01-15T06:07:06Z"},  // TAI - UTC = 32 s: the Jason-1 pass of 06:07:06
      {"536544036.0", "TAI 536544036.0"},                       // 2016-12-31T23:59:60, the leap second itself
      {"536544037.0", "TAI 536544037.0 = 2017-01-01T00:00:00Z"},  // TAI - UTC = 37 s from here
      {"536544035.5", "TAI 536544035.5 = 2016-12-31T23:59:59Z"},
      {"-946728000", "TAI -946728000.0"},  // 1970-01-01T12:00:00, before 1972
  };
  TempDir dir;
  dir.write("orbit.pos", straight_orbit(first_records(12)));
  for (const auto& c : cases) {
    cdl_to_netcdf4(product_with({{c.tai, 0, 0, 0, 0}}), dir.path() / "product.nc");
    const ToolRun run = run_quelmar({"-posvek", "orbit.pos", "-netcdf", "product.nc"}, dir.path());
    const std::string span = "; product " + std::string(c.text) + " to " + c.text +
                             ", orbit TAI 516715219.0 = 2016-05-16T11:59:43Z to TAI 516715329.0 = "
                             "2016-05-16T12:01:33Z\n";
    EXPECT_TRUE(run.err.ends_with(span)) << c.tai << ": " << run.err;
    EXPECT_EQ(run.status, 3) << c.tai;
  }
}

}  // namespace
}  // namespace quelmar_test
