// Products whose header the netCDF and HDF5 libraries cannot read to an end
// (tests/fixtures/broken/README.md): on one their reading loops for ever, on
// the other it crashes. End to end, with the real executable: each run ends
// with its message and status 2, within the header bound (lowered here
// through QUELMAR_HEADER_BOUND_MS), leaves its -summary file empty and no
// -diffs file, as every product fault does, and --describe tells them as
// damaged and goes on. (Under ThreadSanitizer the crash does not show as
// one: damaged_headers.hpp.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "damaged_headers.hpp"
#include "gzip_bytes.hpp"
#include "product_inputs.hpp"
#include "run_tool.hpp"

namespace quelmar_test {
namespace {

namespace fs = std::filesystem;

// The bound given to the runs, in ms and as the message gives it: far above
// the milliseconds of a sound header, even under the sanitizers.
constexpr const char* kBoundMs = "1500";
constexpr const char* kBoundText = "1.5 s";

std::string crashed(const std::string& path) {
  return "ERROR: Reading the header of " + path + " crashed the netCDF library: the file is damaged\n";
}
std::string overran(const std::string& path) {
  return "ERROR: Reading the header of " + path + " did not end within " + kBoundText + ": the file is damaged\n";
}
std::string could_not_process(const std::string& path) { return "ERROR: quelmar could not process " + path + "\n"; }

std::set<std::string> listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// Sets the header bound for the tests of this file.
class DamagedHeader : public ::testing::Test {
 protected:
  void SetUp() override { setenv("QUELMAR_HEADER_BOUND_MS", kBoundMs, 1); }
  void TearDown() override { unsetenv("QUELMAR_HEADER_BOUND_MS"); }
};

// One run of the clean orbit and the fixture `fixture` (gzip-compressed when
// `compressed`) with `options`: `error` and the last line, status 2, and
// nothing written but the empty summary file, if one was asked for.
void expect_refused(const char* fixture, bool compressed, const std::vector<std::string>& options,
                    const std::string& error) {
  TempDir dir;
  fs::copy_file(fixture_path("broken/orbit.pos"), dir.path() / "orbit.pos");
  const std::string bytes = read_fixture(fixture);
  dir.write("product.nc", compressed ? gzip(bytes) : bytes);
  std::vector<std::string> args = {"-posvek", "orbit.pos", "-netcdf", "product.nc"};
  args.insert(args.end(), options.begin(), options.end());
  const ToolRun run = run_quelmar(args, dir.path());
  EXPECT_EQ(run.out, "*** SUCCESS reading pos-vek file. 16 records\n");
  EXPECT_EQ(run.err, error + could_not_process("product.nc"));
  EXPECT_EQ(run.status, 2);
  // The summary file, opened before the work, is left empty; the -diffs
  // file's temporary is gone.
  std::set<std::string> left = {"orbit.pos", "product.nc"};
  if (!options.empty()) {
    left.insert("s.json");
    EXPECT_EQ(read_file(dir.path() / "s.json"), "");
  }
  EXPECT_EQ(listing(dir.path()), left);
}

const std::vector<std::string> kOutputs = {"-summary", "s.json", "-diffs", "d.nc", "-threads", "3"};

TEST_F(DamagedHeader, ACrashEndsTheRunWithItsMessageAndStatus2) {
  if (!kLibraryCrashShows) {
    GTEST_SKIP() << "the library's crash does not show as one under a sanitizer's interceptors (damaged_headers.hpp)";
  }
  {
    SCOPED_TRACE("alone");
    expect_refused(kCrashingHeader, false, {}, crashed("product.nc"));
  }
  SCOPED_TRACE("compressed, with a summary, a -diffs file and threads");
  expect_refused(kCrashingHeader, true, kOutputs, crashed("product.nc"));
}

TEST_F(DamagedHeader, AnEndlessReadingEndsTheRunWithItsMessageAndStatus2) {
  expect_refused(kLoopingHeader, false, kOutputs, overran("product.nc"));
}

TEST_F(DamagedHeader, DescribeTellsThemAndGoesOn) {
  TempDir dir;
  fs::copy_file(fixture_path(kLoopingHeader), dir.path() / "loops.nc");
  fs::copy_file(fixture_path(kCrashingHeader), dir.path() / "crashes.nc");
  cdl_to_netcdf4(base_product(), dir.path() / "sound.nc");
  const auto error = [](const std::string& path, const std::string& first) {
    std::string line = first + could_not_process(path);
    line.pop_back();
    for (std::size_t at; (at = line.find('\n')) != std::string::npos;) line.replace(at, 1, "; ");
    return "{\"path\":\"" + path + "\",\"kind\":\"error\",\"error\":\"" + line + "\"}\n";
  };
  std::vector<std::string> args = {"--describe", "loops.nc"};
  std::string expected = error("loops.nc", overran("loops.nc"));
  if (kLibraryCrashShowsInAChild) {
    args.push_back("crashes.nc");
    expected += error("crashes.nc", crashed("crashes.nc"));
  }
  args.push_back("sound.nc");
  const ToolRun run = run_quelmar(args, dir.path());
  const std::string& out = run.out;
  EXPECT_EQ(out.substr(0, out.find("{\"path\":\"sound.nc\"")), expected);
  EXPECT_NE(out.find("{\"path\":\"sound.nc\",\"kind\":\"product\""), std::string::npos) << out;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

}  // namespace
}  // namespace quelmar_test
