// quelmar --batch LIST: every line's files are those of a separate run of the
// same words with -summary PREFIX.summary.json, its standard output and error
// sent to PREFIX.report.txt and PREFIX.errors.txt, its status in
// PREFIX.status, for successes and every kind of failure, one after the
// other in the same process; and the batch's own messages and statuses.
#include <netcdf.h>

#include <gtest/gtest.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "damaged_headers.hpp"
#include "gzip_bytes.hpp"
#include "product_inputs.hpp"
#include "run_tool.hpp"

namespace quelmar_test {
namespace {

namespace fs = std::filesystem;

// What a directory holds: each entry's name and bytes ("<directory>" for a
// directory). A -diffs file (named *.diffs.nc) has its `history` ("DATE
// COMMAND LINE") replaced by a text of the same length, after which its
// command line is kept.
using Files = std::map<std::string, std::string>;

std::string diffs_bytes(const fs::path& path) {
  int ncid = -1;
  EXPECT_EQ(nc_open(path.c_str(), NC_WRITE, &ncid), NC_NOERR) << path;
  std::size_t length = 0;
  EXPECT_EQ(nc_inq_attlen(ncid, NC_GLOBAL, "history", &length), NC_NOERR);
  std::string history(length, '\0');
  EXPECT_EQ(nc_get_att_text(ncid, NC_GLOBAL, "history", history.data()), NC_NOERR);
  const std::string same(length, 'h');
  EXPECT_EQ(nc_redef(ncid), NC_NOERR);
  EXPECT_EQ(nc_put_att_text(ncid, NC_GLOBAL, "history", same.size(), same.c_str()), NC_NOERR);
  EXPECT_EQ(nc_close(ncid), NC_NOERR);
  return read_file(path) + "\ncommand line: " + history.substr(history.find(' ') + 1);
}

Files snapshot(const fs::path& dir) {
  Files files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory()) {
      files[name] = "<directory>";
    } else if (name.ends_with(".diffs.nc")) {
      files[name] = diffs_bytes(entry.path());
    } else {
      files[name] = read_file(entry.path());
    }
  }
  return files;
}

// One line of the batch: its prefix is out/<name>.
struct Case {
  std::string name;
  std::vector<std::string> words;
  int status;  // the run's, as a separate run gives it
};

// The inputs, in `dir`: orbit.pos (the test orbit) and product.nc (the base
// product along it), and the faulty ones the cases name.
void write_inputs(const TempDir& dir) {
  dir.write("orbit.pos", straight_orbit(first_records(12)));
  cdl_to_netcdf4(base_product(), dir.path() / "product.nc");
  // Epochs outside the orbit only: nothing compared.
  cdl_to_netcdf4(product_with({{"516715000", 0, 0, 0, 0}, {"516716000", 0, 0, 0, 0}}), dir.path() / "far.nc");
  // A gzip stream cut short.
  const std::string gz = gzip(straight_orbit(first_records(12)));
  dir.write("cut.pos.gz", gz.substr(0, gz.size() / 2));
  // A record whose conversion does not converge: the run ends at epoch 5.
  dir.write("far_record.pos", straight_orbit(first_records(11)) +
                                  "2016-05-16 00:00:00 516672110 0.000000 100000000000000000.000000 420.000000 "
                                  "100000000000000000.000000\n");
  // No longitude variable.
  cdl_to_netcdf4(edited(base_product(), {{"longitude", "lon"}}), dir.path() / "no_longitude.nc");
  // A value beyond 32 bits in the last epoch: the read of its slice fails.
  cdl_to_netcdf4(edited(base_product(), {{"int altitude(time)", "int64 altitude(time)"},
                                         {"altitude:_FillValue = 2147483647", "altitude:_FillValue = 2147483647LL"},
                                         {"-371218056", "-3371218056"}}),
                 dir.path() / "wide_altitude.nc");
  dir.write("text.nc", "not a product\n");
  fs::copy_file(fixture_path("broken/damaged_netcdf3.nc"), dir.path() / "damaged.nc");
  // Headers whose reading the libraries never end, or end by crashing.
  fs::copy_file(fixture_path(kLoopingHeader), dir.path() / "loops.nc");
  fs::copy_file(fixture_path(kCrashingHeader), dir.path() / "crashes.nc");
}

const std::vector<std::string> kGood = {"-posvek", "orbit.pos", "-netcdf", "product.nc"};

std::vector<std::string> with(std::vector<std::string> words, const std::vector<std::string>& more) {
  words.insert(words.end(), more.begin(), more.end());
  return words;
}

std::vector<Case> cases() {
  std::vector<Case> all = {
      {"ok", with({"-threads", "1"}, kGood), 0},
      {"ok_diffs", with(kGood, {"-threads", "2", "-diffs", "out/ok_diffs.diffs.nc"}), 0},
      {"nothing_compared", {"-posvek", "orbit.pos", "-netcdf", "far.nc", "-diffs", "out/nothing_compared.diffs.nc"}, 3},
      {"bad_threads", with({"-threads", "0"}, kGood), 1},
      {"no_product_option", {"-posvek", "orbit.pos", "-unknown"}, 1},
      {"two_orbits", with(kGood, {"-sp3", "orbit.pos"}), 1},
      {"help", {"--help"}, 0},
      {"missing_orbit", {"-posvek", "missing.pos", "-netcdf", "product.nc"}, 1},
      {"cut_orbit", {"-posvek", "cut.pos.gz", "-netcdf", "product.nc"}, 1},
      {"orbit_not_converted", with({"-posvek", "far_record.pos", "-netcdf", "product.nc", "-threads", "2"},
                                   {"-diffs", "out/orbit_not_converted.diffs.nc"}), 1},
      {"missing_product", {"-posvek", "orbit.pos", "-netcdf", "missing.nc", "-diffs", "out/missing_product.diffs.nc"},
       2},
      {"text_product", {"-posvek", "orbit.pos", "-netcdf", "text.nc"}, 2},
      {"orbit_as_product", {"-posvek", "orbit.pos", "-netcdf", "orbit.pos"}, 2},
      {"damaged_product", {"-posvek", "orbit.pos", "-netcdf", "damaged.nc"}, 2},
      {"endless_header", {"-posvek", "orbit.pos", "-netcdf", "loops.nc", "-threads", "2", "-diffs",
                          "out/endless_header.diffs.nc"}, 2},
      {"no_longitude", {"-posvek", "orbit.pos", "-netcdf", "no_longitude.nc"}, 2},
      {"unreadable_slice", {"-posvek", "orbit.pos", "-netcdf", "wide_altitude.nc", "-threads", "2", "-diffs",
                            "out/unreadable_slice.diffs.nc"}, 2},
      {"summary_is_directory", kGood, 1},
      {"diffs_unwritable", with(kGood, {"-diffs", "no/such/folder/d.nc"}), 1},
      {"diffs_is_input", with(kGood, {"-diffs", "orbit.pos"}), 1},
      {"ok_again", with(kGood, {"-threads", "2", "-diffs", "out/ok_again.diffs.nc"}), 0},
  };
  // Before the last line, which must not be affected.
  if (kLibraryCrashShows) {
    all.insert(all.end() - 1, {"crashing_header",
                               {"-posvek", "orbit.pos", "-netcdf", "crashes.nc", "-diffs", "out/crashing_header.diffs.nc"},
                               2});
  }
  return all;
}

// Empties out/ but for the directory that stands where one case's summary goes.
void fresh_output_folder(const fs::path& out) {
  fs::remove_all(out);
  fs::create_directories(out / "summary_is_directory.summary.json");
}

TEST(Batch, EveryLineAsASeparateRun) {
  TempDir dir;
  write_inputs(dir);
  const fs::path out = dir.path() / "out";
  // Slices of two epochs: the pipeline's threads have several slices in flight.
  setenv("QUELMAR_SLICE_EPOCHS", "2", 1);
  // The header that is never read to an end is given up after 1.5 s.
  setenv("QUELMAR_HEADER_BOUND_MS", "1500", 1);

  std::string list = "# one run per line\n\n";
  std::string progress;
  for (const Case& c : cases()) {
    list += "out/" + c.name;
    for (const std::string& word : c.words) list += "\t" + word;
    list += "\n";
    progress += std::to_string(c.status) + "\tout/" + c.name + "\n";
  }
  dir.write("list.txt", list);
  fresh_output_folder(out);
  const ToolRun batch = run_quelmar({"--batch", "list.txt"}, dir.path());
  EXPECT_EQ(batch.out, progress);
  EXPECT_EQ(batch.err, "");
  EXPECT_EQ(batch.status, 0);
  const Files from_batch = snapshot(out);

  fresh_output_folder(out);
  Files separate;
  for (const Case& c : cases()) {
    const std::string prefix = "out/" + c.name;
    const ToolRun run = run_quelmar(with(c.words, {"-summary", prefix + ".summary.json"}), dir.path());
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.err;
    separate[c.name + ".report.txt"] = run.out;
    separate[c.name + ".errors.txt"] = run.err;
    separate[c.name + ".status"] = std::to_string(run.status) + "\n";
  }
  separate.merge(snapshot(out));
  unsetenv("QUELMAR_SLICE_EPOCHS");
  unsetenv("QUELMAR_HEADER_BOUND_MS");

  for (const auto& [name, bytes] : separate) {
    const auto found = from_batch.find(name);
    if (found == from_batch.end()) {
      ADD_FAILURE() << "the batch did not write " << name;
    } else {
      EXPECT_TRUE(found->second == bytes) << name << ": the batch wrote\n"
                                          << found->second.substr(0, 2000) << "\na separate run\n"
                                          << bytes.substr(0, 2000);
    }
  }
  for (const auto& [name, bytes] : from_batch) EXPECT_EQ(separate.count(name), 1u) << "only the batch wrote " << name;
  // The cases do what they are there for: a -diffs file only where the run went well.
  for (const char* name : {"ok_diffs", "nothing_compared", "ok_again"}) {
    EXPECT_EQ(from_batch.count(std::string(name) + ".diffs.nc"), 1u) << name;
  }
  EXPECT_EQ(from_batch.count("orbit_not_converted.diffs.nc"), 0u);
  EXPECT_NE(from_batch.at("cut_orbit.errors.txt").find("HINT: "), std::string::npos);
}

// Each fault of a line, alone in its list, fails the batch with status 1:
// no other line's status can hide it. A line whose files cannot be made
// never ran, whatever its run would have ended with.
TEST(Batch, ALineFaultAloneFailsTheBatch) {
  TempDir dir;
  dir.write("orbit.pos", straight_orbit(first_records(12)));
  cdl_to_netcdf4(base_product(), dir.path() / "product.nc");
  const std::string run = "\t-posvek\torbit.pos\t-netcdf\tproduct.nc\n";
  fs::create_directories(dir.path() / "errors_taken.errors.txt");
  fs::create_directories(dir.path() / "status_taken.status");
  const std::string line_1 = "ERROR: Batch list alone.txt, line 1: ";
  const struct {
    std::string line;
    std::string out, err;
  } alone[] = {
      {"no tab at all\n", "", line_1 + "no TAB after its output prefix\n"},
      {run, "", line_1 + "its output prefix is empty\n"},
      {std::string("nul\0byte", 8) + run, "", line_1 + "it holds a NUL byte\n"},
      {"no/such/folder/p" + run, "",
       line_1 + "could not create no/such/folder/p.report.txt: No such file or directory\n"},
      {"errors_taken" + run, "", line_1 + "could not create errors_taken.errors.txt: Is a directory\n"},
      {"status_taken" + run, "0\tstatus_taken\n", line_1 + "could not write status_taken.status: Is a directory\n"},
  };
  for (const auto& a : alone) {
    dir.write("alone.txt", a.line);
    const ToolRun r = run_quelmar({"--batch", "alone.txt"}, dir.path());
    EXPECT_EQ(r.out, a.out) << a.err;
    EXPECT_EQ(r.err, a.err);
    EXPECT_EQ(r.status, 1) << a.err;
  }
}

// The batch's own faults: a malformed line or one whose files cannot be
// created is named with its line number, and the other lines still run; a
// list that cannot be read; a command line that is not "--batch LIST".
TEST(Batch, ListFaults) {
  TempDir dir;
  dir.write("orbit.pos", straight_orbit(first_records(12)));
  cdl_to_netcdf4(base_product(), dir.path() / "product.nc");
  const std::string run = "\t-posvek\torbit.pos\t-netcdf\tproduct.nc\n";
  dir.write("list.txt", "out1" + run + "no tab at all\n" + run + "no/such/folder/p" + run +
                            std::string("nul\0byte", 8) + run + "# the last line has no line end\nout2" +
                            run.substr(0, run.size() - 1));
  const ToolRun batch = run_quelmar({"--batch", "list.txt"}, dir.path());
  EXPECT_EQ(batch.out, "0\tout1\n0\tout2\n");
  EXPECT_EQ(batch.err,
            "ERROR: Batch list list.txt, line 2: no TAB after its output prefix\n"
            "ERROR: Batch list list.txt, line 3: its output prefix is empty\n"
            "ERROR: Batch list list.txt, line 4: could not create no/such/folder/p.report.txt: No such file or "
            "directory\n"
            "ERROR: Batch list list.txt, line 5: it holds a NUL byte\n");
  EXPECT_EQ(batch.status, 1);
  EXPECT_EQ(read_file(dir.path() / "out2.status"), "0\n");
  EXPECT_EQ(read_file(dir.path() / "out1.report.txt"), read_file(dir.path() / "out2.report.txt"));

  // The list from standard input.
  dir.write("stdin.txt", "out3" + run);
  const ToolRun piped = run_program("/bin/sh", {"-c", std::string(QUELMAR_EXE) + " --batch - <stdin.txt"}, dir.path());
  EXPECT_EQ(piped.out, "0\tout3\n");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(read_file(dir.path() / "out3.report.txt"), read_file(dir.path() / "out1.report.txt"));

  const std::string usage = "ERROR: --batch takes one LIST (a file, or - for standard input) and no other word\n";
  const struct {
    std::vector<std::string> words;
    std::string err;
    int status;
  } faults[] = {
      {{"--batch", "missing.txt"}, "ERROR: Could not read batch list missing.txt: No such file or directory\n", 1},
      {{"--batch", "."}, "ERROR: Could not read batch list .: Is a directory\n", 1},
      {{"--batch"}, usage, 2},
      {{"--batch", "list.txt", "-threads", "1"}, usage, 2},
      {{"-threads", "1", "--batch", "list.txt"}, usage, 2},
  };
  for (const auto& f : faults) {
    const ToolRun r = run_quelmar(f.words, dir.path());
    EXPECT_EQ(r.out, "") << f.words.back();
    EXPECT_EQ(r.err, f.err) << f.words.back();
    EXPECT_EQ(r.status, f.status) << f.words.back();
  }
}

// A run that kills its process (here the file size limit, SIGXFSZ, on the
// -diffs file; a library crash on a damaged file alike) ends its own line
// with the status a shell gives a separate run, 128 + the signal, and the
// lines after it still run.
TEST(Batch, ARunKilledByASignalEndsOnlyItsLine) {
  TempDir dir;
  dir.write("orbit.pos", straight_orbit(first_records(12)));
  cdl_to_netcdf4(base_product(), dir.path() / "product.nc");
  const std::string run = "\t-posvek\torbit.pos\t-netcdf\tproduct.nc";
  dir.write("list.txt", "out1" + run + "\nout2" + run + "\t-diffs\tout2.diffs.nc\nout3" + run + "\n");
  const std::string limited = "ulimit -f 16; exec " + std::string(QUELMAR_EXE);
  const ToolRun batch = run_program("/bin/sh", {"-c", limited + " --batch list.txt"}, dir.path());
  const int killed = 128 + SIGXFSZ;
  EXPECT_EQ(batch.out, "0\tout1\n" + std::to_string(killed) + "\tout2\n0\tout3\n");
  EXPECT_EQ(batch.err, "");
  EXPECT_EQ(batch.status, 0);
  EXPECT_EQ(read_file(dir.path() / "out2.status"), std::to_string(killed) + "\n");
  EXPECT_EQ(read_file(dir.path() / "out3.report.txt"), read_file(dir.path() / "out1.report.txt"));
  const ToolRun separate = run_program(
      "/bin/sh", {"-c", limited + " -posvek orbit.pos -netcdf product.nc -diffs separate.diffs.nc >/dev/null"},
      dir.path());
  EXPECT_EQ(separate.status, killed);
}

}  // namespace
}  // namespace quelmar_test
