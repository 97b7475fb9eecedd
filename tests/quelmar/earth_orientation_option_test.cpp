// -eop end to end, as far as the Earth-fixed orbit formats reach it: the
// option taken, its file not read for an Earth-fixed orbit (with a warning),
// an Earth orientation file given where an orbit or a product goes pointed
// to -eop, and --describe telling each series by its content.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gzip_bytes.hpp"
#include "run_tool.hpp"

namespace quelmar_test {
namespace {

TEST(EarthOrientationOption, AsAUserMeetsIt) {
  TempDir dir;
  std::filesystem::copy_file(fixture_path("sp3/ja2_tai_20min.sp3"), dir.path() / "orbit.sp3");
  std::filesystem::copy_file(fixture_path("earth/c04_14_2008.txt"), dir.path() / "eop.txt");
  const std::string read = "*** SUCCESS reading SP3 file. 20 records\n";
  const std::string no_product = "ERROR: No such file or directory\nERROR: quelmar could not process product.nc\n";
  const std::string not_read = "WARNING: The orbit file orbit.sp3 is Earth-fixed: the Earth orientation file ";
  const std::string an_orbit_hint =
      "HINT: eop.txt is an Earth orientation file, not an orbit file: give it with -eop, and the orbit with -posvek, "
      "-sp3, -eof, -doris, -oem or -cpf\n";
  const std::vector<ExpectedRun> runs = {
      // An Earth-fixed orbit: the file is not read, so that one that does not exist is no fault either.
      {{"-sp3", "orbit.sp3", "-netcdf", "product.nc", "-eop", "eop.txt"}, read, not_read + "eop.txt is not read\n" + no_product, 2},
      {{"-eop", "none.txt", "-sp3", "orbit.sp3", "-netcdf", "product.nc"}, read, not_read + "none.txt is not read\n" + no_product, 2},
      {{"-sp3", "orbit.sp3", "-netcdf", "eop.txt"}, read,
       "ERROR: NetCDF: Unknown file format\nERROR: quelmar could not process eop.txt\n"
       "HINT: eop.txt is an Earth orientation file, not a product: give it with -eop, and the product with -netcdf\n",
       2},
      {{"-posvek", "eop.txt", "-netcdf", "product.nc"}, "",
       "ERROR: Invalid record at line 1 of file eop.txt\nERROR: Could not read file eop.txt\n" + an_orbit_hint, 1},
      {{"-sp3", "eop.txt", "-netcdf", "product.nc"}, "",
       "ERROR: Not an SP3 file (the first line does not begin with #c or #d, and P or V) at line 1 of file eop.txt\n"
       "ERROR: Could not read file eop.txt\n" + an_orbit_hint, 1},
  };
  expect_runs(runs, dir.path());
}

TEST(EarthOrientationOption, DescribeTellsEachSeriesByItsContent) {
  TempDir dir;
  std::filesystem::copy_file(fixture_path("earth/c04_14_2008.txt"), dir.path() / "a");
  std::filesystem::copy_file(fixture_path("earth/c04_20_2008.txt"), dir.path() / "b");
  dir.write("c", gzip(read_fixture("earth/finals2000A_2008.txt")));
  std::string cut = read_fixture("earth/c04_20_2008.txt");
  dir.write("d", cut.substr(0, cut.find("2008   8  25")) + "2008   8  25   0  54703.00    0.2");
  // 2008-08-22 and 2008-09-07 at 0h UTC, TAI - UTC 33 s.
  const std::string span = R"("values":17,"first_tai":272678433.000000,"last_tai":274060833.000000})";
  const ToolRun run = run_quelmar({"--describe", "a", "b", "c", "d"}, dir.path());
  EXPECT_EQ(run.out, R"({"path":"a","kind":"eop","format":"iers_c04_14",)" + span + "\n" +
                         R"({"path":"b","kind":"eop","format":"iers_c04_20",)" + span + "\n" +
                         R"({"path":"c","kind":"eop","format":"iers_finals2000a",)" + span + "\n" +
                         R"({"path":"d","kind":"error","error":"ERROR: A line of 6 fields, where the series has 21 )"
                         R"((a file cut short?) at line 10 of the Earth orientation file d"})" "\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

}  // namespace
}  // namespace quelmar_test
