// The command line as a user meets it: every way of giving, misgiving or
// omitting the two options, checked on the real executable's whole output.
#include <gtest/gtest.h>

#include <filesystem>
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

std::string summary_unopenable(const std::string& path) {
  return "ERROR: Could not open summary file " + path + "\n";
}

struct SummaryCase {
  const char* name;
  std::vector<std::string> args;
  std::string out;
  std::string err;
  int status;
  std::vector<std::string> summaries;  // the files the run left behind besides the inputs
};

// The "-summary" option is scanned like "-netcdf", and its file is opened
// (created empty) before the orbit is read, so a path that cannot be
// written ends the run at once. Same directory as above, plus an orbit file
// named "-summary"; no product exists, so a run that starts ends at the
// product, after the summary file was created.
TEST(CommandLine, SummaryOptionTable) {
  const std::vector<SummaryCase> cases = {
      {"created before the work starts", {"-posvek", "orbit.pos", "-netcdf", "p.nc", "-summary", "s.json"},
       kOrbitRead, product_missing("p.nc"), 2, {"s.json"}},
      {"first or in the middle", {"-summary", "s.json", "-posvek", "orbit.pos", "-netcdf", "p.nc"}, kOrbitRead,
       product_missing("p.nc"), 2, {"s.json"}},
      {"last argument: ignored", {"-posvek", "orbit.pos", "-netcdf", "p.nc", "-summary"}, kOrbitRead,
       product_missing("p.nc"), 2, {}},
      {"later value wins", {"-summary", "a.json", "-posvek", "orbit.pos", "-netcdf", "p.nc", "-summary", "b.json"},
       kOrbitRead, product_missing("p.nc"), 2, {"b.json"}},
      {"its value is never an option", {"-posvek", "orbit.pos", "-summary", "-netcdf", "p.nc"}, kNetcdfRequired, "",
       1, {}},
      {"-h as its value", {"-posvek", "orbit.pos", "-netcdf", "p.nc", "-summary", "-h"}, kOrbitRead,
       product_missing("p.nc"), 2, {"-h"}},
      {"-summary as the orbit file name", {"-posvek", "-summary", "s.json", "-netcdf", "p.nc"}, kOrbitRead,
       product_missing("p.nc"), 2, {"s.json"}},
      {"missing options come first", {"-summary", "/nonexistent/dir/x.json", "-netcdf", "p.nc"}, kPosvekRequired,
       "", 1, {}},
      {"directory that does not exist",
       {"-posvek", "orbit.pos", "-netcdf", "p.nc", "-summary", "/nonexistent/dir/x.json"},
       "",
       summary_unopenable("/nonexistent/dir/x.json"),
       1,
       {}},
      {"a directory", {"-posvek", "orbit.pos", "-netcdf", "p.nc", "-summary", "."}, "", summary_unopenable("."), 1,
       {}},
      {"the orbit file", {"-posvek", "orbit.pos", "-netcdf", "p.nc", "-summary", "./orbit.pos"}, "",
       "ERROR: Summary file ./orbit.pos is an input file\n", 1, {}},
      {"checked before the orbit is read",
       {"-posvek", "missing.pos", "-netcdf", "p.nc", "-summary", "."}, "", summary_unopenable("."), 1, {}},
  };
  const std::string orbit = "d t 0 0 7000 0 0\n";
  for (const SummaryCase& c : cases) {
    TempDir dir;
    dir.write("orbit.pos", orbit);
    dir.write("-netcdf", orbit);
    dir.write("-summary", orbit);
    const ToolRun run = run_quelmar(c.args, dir.path());
    EXPECT_EQ(run.out, c.out) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    EXPECT_EQ(run.status, c.status) << c.name;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name != "orbit.pos" && name != "-netcdf" && name != "-summary") left.push_back(name);
    }
    EXPECT_EQ(left, c.summaries) << c.name;
    for (const std::string& name : left) EXPECT_EQ(quelmar_test::read_file(dir.path() / name), "") << c.name;
    // No input is ever emptied.
    EXPECT_EQ(quelmar_test::read_file(dir.path() / "orbit.pos"), orbit) << c.name;
    EXPECT_EQ(quelmar_test::read_file(dir.path() / "-summary"), orbit) << c.name;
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

namespace {

// "-threads" takes a whole number from 1 to 1024; anything else, or no
// value, is refused before any file is read. A good value changes nothing.
TEST(CommandLine, ThreadsOptionTable) {
  const auto refused = [](const std::string& value) {
    return "ERROR: -threads takes a whole number of threads from 1 to 1024, not \"" + value + "\"\n";
  };
  const std::vector<Case> cases = {
      {"zero", {"-posvek", "orbit.pos", "-netcdf", "p.nc", "-threads", "0"}, "", refused("0"), 1},
      {"negative", {"-posvek", "orbit.pos", "-netcdf", "p.nc", "-threads", "-2"}, "", refused("-2"), 1},
      {"beyond the limit", {"-posvek", "orbit.pos", "-netcdf", "p.nc", "-threads", "1025"}, "", refused("1025"), 1},
      {"trailing text", {"-posvek", "orbit.pos", "-netcdf", "p.nc", "-threads", "2x"}, "", refused("2x"), 1},
      {"a word", {"-threads", "all", "-posvek", "orbit.pos", "-netcdf", "p.nc"}, "", refused("all"), 1},
      {"no value", {"-posvek", "orbit.pos", "-netcdf", "p.nc", "-threads"}, "", refused(""), 1},
      {"before the required options", {"-threads", "0"}, "", refused("0"), 1},
      {"a good value", {"-posvek", "orbit.pos", "-netcdf", "p.nc", "-threads", "1024"}, kOrbitRead,
       product_missing("p.nc"), 2},
  };
  TempDir dir;
  dir.write("orbit.pos", "2016-05-16 00:00:00 516672000 0.000000 7628.137000 0.000000 0.000000\n");
  for (const Case& c : cases) {
    const ToolRun run = run_quelmar(c.args, dir.path());
    EXPECT_EQ(run.out, c.out) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    EXPECT_EQ(run.status, c.status) << c.name;
  }
}

}  // namespace
