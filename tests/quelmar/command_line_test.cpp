// The command line as a user meets it: every way of giving, misgiving or
// omitting the two options, checked on the real executable's whole output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.hpp"

namespace {

using quelmar_test::run_quelmar;
using quelmar_test::TempDir;
using quelmar_test::ToolRun;

const std::string kUsage =
    "\n"
    "Usage: this routine will interpolate a QXL 418Q pos_vek orbit file to epochs specified in an input netCDF file.\n"
    "       The routine returns the geodetic coordinates of the interpolated orbit.\n"
    "       The latitude, longitude and altitude are computed using the Earth's flattening coefficient and semi-major "
    "axis\n"
    "       specified in the global attributes of the netCDF file input.\n"
    "       The epochs in pos_vek orbit files are in GPS time since Jan 1, 2000 12:00:00.\n"
    "       The TAI epochs from the altimetry product files is used which are TAI time since Jan 1, 2000 00:00:00.\n"
    "       TAI time - GPS time = 19.0 secondsOptions:\n"
    "   -posvek: name of pos_vek orbit file in uncompressed format (required)\n"
    "   -netcdf:  name of netCDF altimetry file (required)\n"
    "Example:\n"
    "   ./quelmar.e -posvek 2016-05-16.QMR7.leo_ef.pos \\ \n"
    "\n";

const std::string kPosvekRequired = "-posvek option is required.\n";
const std::string kNetcdfRequired = "-netcdf option is required.\n";

std::string orbit_unreadable(const std::string& path) {
  return "ERROR: Could not open file " + path + "\nERROR: Could not read file " + path + "\n";
}

// A product that does not exist, after an orbit that was read.
std::string product_missing(const std::string& path) {
  return "ERROR: No such file or directory\nERROR: quelmar could not process " + path + "\n";
}

const std::string kOrbitRead = "*** SUCCESS reading pos-vek file. 1 records\n";

struct Case {
  const char* name;
  std::vector<std::string> args;
  std::string out;
  std::string err;
  int status;
};

// Runs in a directory holding a one-record orbit file named "orbit.pos" and
// another named "-netcdf", so that which file the scan took as the orbit is
// visible in the output; no product file exists.
TEST(CommandLine, ScanAndFailureTable) {
  const std::vector<Case> cases = {
      {"no arguments", {}, kUsage, "", 0},
      {"-h", {"-h"}, kUsage, "", 0},
      {"-H", {"-H"}, kUsage, "", 0},
      {"-help with valid options", {"-posvek", "orbit.pos", "-netcdf", "p.nc", "-help"}, kUsage, "", 0},
      {"help after an unreadable orbit option", {"-posvek", "nope", "-help"}, kUsage, "", 0},
      {"-h as the orbit file name", {"-posvek", "-h", "-netcdf", "p.nc"}, "", orbit_unreadable("-h"), 1},
      {"help spelled otherwise is a stray word", {"--help"}, kPosvekRequired, "", 1},
      {"nothing but stray words", {"orbit.pos", "p.nc"}, kPosvekRequired, "", 1},
      {"both missing: only the first message", {"-netcdf"}, kPosvekRequired, "", 1},
      {"-posvek last", {"-netcdf", "p.nc", "-posvek"}, kPosvekRequired, "", 1},
      {"-posvek last after a taken value", {"-posvek", "orbit.pos", "-netcdf", "p.nc", "-posvek"},
       kOrbitRead, product_missing("p.nc"), 2},
      {"-netcdf missing", {"-posvek", "orbit.pos"}, kNetcdfRequired, "", 1},
      {"-netcdf last", {"-posvek", "orbit.pos", "-netcdf"}, kNetcdfRequired, "", 1},
      {"options in either order", {"-netcdf", "p.nc", "-posvek", "orbit.pos"}, kOrbitRead,
       product_missing("p.nc"), 2},
      {"later value wins", {"-posvek", "a.pos", "-netcdf", "a.nc", "-posvek", "orbit.pos", "-netcdf", "b.nc"},
       kOrbitRead, product_missing("b.nc"), 2},
      {"stray words are skipped", {"stray", "-posvek", "orbit.pos", "x", "-netcdf", "p.nc", "y"}, kOrbitRead,
       product_missing("p.nc"), 2},
      {"-netcdf as the orbit file name", {"-posvek", "-netcdf", "p.nc"}, kOrbitRead, product_missing("p.nc"), 2},
      {"-netcdf as the orbit file name, at the end", {"-posvek", "-netcdf"}, kNetcdfRequired, "", 1},
      {"options are case-sensitive", {"-POSVEK", "orbit.pos", "-netcdf", "p.nc"}, kPosvekRequired, "", 1},
      {"unreadable orbit", {"-posvek", "missing.pos", "-netcdf", "p.nc"}, "", orbit_unreadable("missing.pos"), 1},
  };
  TempDir dir;
  dir.write("orbit.pos", "d t 0 0 7000 0 0\n");
  dir.write("-netcdf", "d t 0 0 7000 0 0\n");
  for (const Case& c : cases) {
    const ToolRun run = run_quelmar(c.args, dir.path());
    EXPECT_EQ(run.out, c.out) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    EXPECT_EQ(run.status, c.status) << c.name;
  }
}

TEST(CommandLine, OrbitReaderFailureIsReportedByTheDriver) {
  TempDir dir;
  dir.write("bad.pos", "d t 0 0 7000 0 0\nnot a record\n");
  const ToolRun run = run_quelmar({"-posvek", "bad.pos", "-netcdf", "p.nc"}, dir.path());
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "ERROR: Invalid record at line 2 of file bad.pos\nERROR: Could not read file bad.pos\n");
  EXPECT_EQ(run.status, 1);
}

}  // namespace
