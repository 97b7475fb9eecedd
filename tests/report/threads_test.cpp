// The report does not depend on the number of threads nor on the slices the
// product is read and compared in: standard output, standard error, the exit
// status, the run summary and the -diffs file are the same byte for byte with -threads 1, 2
// and 7, and with slices of a few epochs (QUELMAR_SLICE_EPOCHS) so that many
// are in flight at once, as with the product's own slices. The products are
// those of the other report tests (every outcome of an epoch, with the
// interpolation's messages on standard error; an end of the process in the
// middle of the report) and a generated one of thousands of epochs with an
// orbit hole, epochs outside the orbit and missing ssha values.
#include <netcdf.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "product_inputs.hpp"
#include "run_tool.hpp"
#include "same_outputs.hpp"

namespace quelmar_test {
namespace {

constexpr int kFill = 2147483647;

// Everything a run tells, the summary and the -diffs file included.
struct Outcome {
  ToolRun run;
  std::string summary;
  std::string diffs;  // the file's bytes, its `history` attribute made the same for every run
};

// Runs the tool on orbit.pos and product.nc in `dir` with `threads` threads
// (none: the option is not given) and slices of `slice_epochs` epochs (empty: the tool's choice).
Outcome run_with(const TempDir& dir, const std::string& threads, const std::string& slice_epochs) {
  std::vector<std::string> args = {"-posvek", "orbit.pos", "-netcdf", "product.nc", "-summary", "run.json",
                                   "-diffs", "d.nc"};
  if (!threads.empty()) args.insert(args.end(), {"-threads", threads});
  if (slice_epochs.empty()) {
    unsetenv("QUELMAR_SLICE_EPOCHS");
  } else {
    setenv("QUELMAR_SLICE_EPOCHS", slice_epochs.c_str(), 1);
  }
  Outcome o;
  o.run = run_quelmar(args, dir.path());
  unsetenv("QUELMAR_SLICE_EPOCHS");
  std::error_code ignored;
  if (std::filesystem::exists(dir.path() / "run.json")) {
    o.summary = read_file(dir.path() / "run.json");
    std::filesystem::remove(dir.path() / "run.json", ignored);
  }
  if (std::filesystem::exists(dir.path() / "d.nc")) {
    o.diffs = diffs_bytes(dir.path() / "d.nc");
    std::filesystem::remove(dir.path() / "d.nc", ignored);
  }
  return o;
}

// Every thread count and slice length against the single-threaded run with
// the tool's own slices; `slice_lengths` are the small slices to try.
void expect_same_everywhere(const TempDir& dir, const std::vector<std::string>& slice_lengths) {
  const Outcome reference = run_with(dir, "1", "");
  for (const std::string& slices : slice_lengths) {
    for (const char* threads : {"1", "2", "7"}) {
      SCOPED_TRACE(std::string("-threads ") + threads + ", slices of " + slices + " epochs");
      const Outcome o = run_with(dir, threads, slices);
      expect_same_text(o.run.out, reference.run.out, "standard output");
      expect_same_text(o.run.err, reference.run.err, "standard error");
      EXPECT_EQ(o.run.status, reference.run.status);
      EXPECT_EQ(o.summary, reference.summary);
      EXPECT_TRUE(o.diffs == reference.diffs) << "the -diffs files differ";
    }
  }
}

// Every outcome of an epoch (the product of the summary tests), with the
// interpolation's message for the epoch it cannot interpolate.
TEST(Threads, EveryOutcomeTheSame) {
  std::vector<int> orbit;  // a hole from s = 160 to 190
  for (int k = 0; k < 30; ++k) {
    if (k != 17 && k != 18) orbit.push_back(k);
  }
  TempDir dir;
  dir.write("orbit.pos", straight_orbit(orbit));
  cdl_to_netcdf4(product_with({
                     {"516715000", 0, 0, 0, 0},
                     {"516715231.5", -1415128, 358029111, -431691316, 123},
                     {"516715246.25", -858945, 358804029, -474852253, -45},
                     {"516715269", 6, 0, -499999980, kFill},
                     {"516715282.75", 519240, 722906, -490812662, 67},
                     {"516715394", 0, 0, 0, 0},
                     {"NaN", 0, 0, 0, 0},
                     {"516715269", 0, 0, kFill, 0},
                     {"516715307", 1433965, 1997146, -429858510, -201},
                     {"516715269", 0, 359999994, -500015000, 0},
                     {"516715320.5", 1942067, 2705742, -371218056, 12},
                     {"Infinity", 0, 0, 0, 0},
                     {"516715700", 0, 0, 0, 0},
                 }),
                 dir.path() / "product.nc");
  expect_same_everywhere(dir, {"1", "2", "3"});
  EXPECT_EQ(run_with(dir, "2", "1").run.err, "interporb: Error interpolating orbit: t = nan\n");
}

// A conversion that ends the process at epoch 5: the rows before it, in
// whatever slice, and nothing after.
TEST(Threads, EndInTheMiddleTheSame) {
  TempDir dir;
  std::string orbit = straight_orbit(first_records(11));
  orbit += "2016-05-16 00:00:00 516672110 0.000000 100000000000000000.000000 420.000000 100000000000000000.000000\n";
  dir.write("orbit.pos", orbit);
  cdl_to_netcdf4(base_product(), dir.path() / "product.nc");
  expect_same_everywhere(dir, {"1", "2", "4"});
  EXPECT_EQ(run_with(dir, "7", "1").run.status, 1);
}

#ifdef QUELMAR_SAMPLEGEN
// A generated product of 40100 epochs at 20 Hz, 50 on either side of the
// orbit, with a two-minute hole in the orbit: three chunks of the -diffs
// file, the last a short one, compressed side by side.
TEST(Threads, GeneratedProductTheSame) {
  TempDir dir;
  const ToolRun made = run_program(QUELMAR_SAMPLEGEN,
                                   {"--orbit", "orbit.pos", "--product", "product.nc", "--orbit-duration", "3600",
                                    "--rate", "20", "--product-start", "1200", "--product-duration", "2000",
                                    "--outside", "50", "--gap-start", "1500", "--gap-duration", "120"},
                                   dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  expect_same_everywhere(dir, {"7", "100", "1024"});
}
#endif

// A value that cannot be read (beyond 32 bits) in the last epochs: with a
// given slice length the same rows before it whatever the threads, then the
// library's message and status 2.
TEST(Threads, UnreadableSliceTheSame) {
  TempDir dir;
  dir.write("orbit.pos", straight_orbit(first_records(12)));
  cdl_to_netcdf4(edited(base_product(), {{"int altitude(time)", "int64 altitude(time)"},
                                          {"altitude:_FillValue = 2147483647", "altitude:_FillValue = 2147483647LL"},
                                          {"-371218056", "-3371218056"}}),
                 dir.path() / "product.nc");
  for (const char* slices : {"1", "2", "4"}) {
    const Outcome one = run_with(dir, "1", slices);
    EXPECT_EQ(one.run.status, 2);
    EXPECT_EQ(one.summary, "");
    for (const char* threads : {"2", "7"}) {
      SCOPED_TRACE(std::string("-threads ") + threads + ", slices of " + slices + " epochs");
      const Outcome o = run_with(dir, threads, slices);
      EXPECT_EQ(o.run.out, one.run.out);
      EXPECT_EQ(o.run.err, one.run.err);
      EXPECT_EQ(o.run.status, 2);
    }
  }
  // Slices of one epoch: the five epochs before the unreadable one are reported.
  const Outcome o = run_with(dir, "2", "1");
  EXPECT_EQ(std::count(o.run.out.begin(), o.run.out.end(), '\n'), 1 + 5);
}

}  // namespace
}  // namespace quelmar_test
