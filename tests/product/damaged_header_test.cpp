// Products whose header the netCDF and HDF5 libraries cannot read to an end
// (tests/fixtures/broken/README.md): on one their reading loops for ever, on
// the other it crashes. End to end, with the real executable: each run ends
// with its message and status 2, within the header bound (lowered here
// through QUELMAR_HEADER_BOUND_MS), leaves its -summary file empty and no
// -diffs file, as every product fault does, and --describe tells them as
// damaged and goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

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

const char* const kLoops = "broken/header_heap_size_zeroed.nc";
const char* const kCrashes = "broken/header_heap_size_flipped.nc";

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

TEST_F(DamagedHeader, EndsTheRunWithItsMessageAndStatus2) {
  const struct {
    const char* name;
    const char* fixture;
    bool compressed;
    std::vector<std::string> options;
    std::string error;
  } cases[] = {
      {"crash", kCrashes, false, {}, crashed("product.nc")},
      {"crash, compressed, with a summary, a -diffs file and threads", kCrashes, true,
       {"-summary", "s.json", "-diffs", "d.nc", "-threads", "3"}, crashed("product.nc")},
      {"endless loop, with a summary, a -diffs file and threads", kLoops, false,
       {"-summary", "s.json", "-diffs", "d.nc", "-threads", "3"}, overran("product.nc")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::copy_file(fixture_path("broken/orbit.pos"), dir.path() / "orbit.pos");
    const std::string bytes = read_fixture(c.fixture);
    dir.write("product.nc", c.compressed ? gzip(bytes) : bytes);
    std::vector<std::string> args = {"-posvek", "orbit.pos", "-netcdf", "product.nc"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ToolRun run = run_quelmar(args, dir.path());
    EXPECT_EQ(run.out, "*** SUCCESS reading pos-vek file. 16 records\n");
    EXPECT_EQ(run.err, c.error + could_not_process("product.nc"));
    EXPECT_EQ(run.status, 2);
    // The summary file, opened before the work, is left empty; the -diffs
    // file's temporary is gone.
    std::set<std::string> left = {"orbit.pos", "product.nc"};
    if (!c.options.empty()) {
      left.insert("s.json");
      EXPECT_EQ(read_file(dir.path() / "s.json"), "");
    }
    EXPECT_EQ(listing(dir.path()), left);
  }
}

TEST_F(DamagedHeader, DescribeTellsThemAndGoesOn) {
  TempDir dir;
  fs::copy_file(fixture_path(kLoops), dir.path() / "loops.nc");
  fs::copy_file(fixture_path(kCrashes), dir.path() / "crashes.nc");
  cdl_to_netcdf4(base_product(), dir.path() / "sound.nc");
  const ToolRun run = run_quelmar({"--describe", "loops.nc", "crashes.nc", "sound.nc"}, dir.path());
  const auto error = [](const std::string& path, const std::string& first) {
    std::string line = first + could_not_process(path);
    line.pop_back();
    for (std::size_t at; (at = line.find('\n')) != std::string::npos;) line.replace(at, 1, "; ");
    return "{\"path\":\"" + path + "\",\"kind\":\"error\",\"error\":\"" + line + "\"}\n";
  };
  const std::string out = run.out;
  EXPECT_EQ(out.substr(0, out.find("{\"path\":\"sound.nc\"")),
            error("loops.nc", overran("loops.nc")) + error("crashes.nc", crashed("crashes.nc")));
  EXPECT_NE(out.find("{\"path\":\"sound.nc\",\"kind\":\"product\""), std::string::npos) << out;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

}  // namespace
}  // namespace quelmar_test
