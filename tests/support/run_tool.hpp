// Helpers for end-to-end tests: run the real quelmar executable and capture
// everything it tells the caller, and build netCDF-4 inputs from CDL text.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quelmar_test {

// Everything one run of a program tells its caller.
struct ToolRun {
  std::string out;   // standard output, byte for byte
  std::string err;   // standard error, byte for byte
  int status = -1;   // exit status, or 128 + signal number when killed by a signal
};

// Runs `program` with `args` (argv[1] onwards) in the working directory `cwd`
// (the current one when empty), standard input from /dev/null. When
// `stdout_path` is not empty, standard output goes to that file instead of
// being captured (for example "/dev/full").
ToolRun run_program(const std::string& program, const std::vector<std::string>& args,
                    const std::filesystem::path& cwd = {}, const std::string& stdout_path = {});

// Runs the quelmar executable built alongside the tests.
ToolRun run_quelmar(const std::vector<std::string>& args, const std::filesystem::path& cwd = {},
                    const std::string& stdout_path = {});

// One run of quelmar and its whole expected outcome.
struct ExpectedRun {
  std::vector<std::string> args;
  std::string out, err;
  int status;
};

// Runs quelmar with each `runs` entry's arguments in `cwd` and compares its
// standard output, standard error and exit status, naming the arguments in
// any failure.
void expect_runs(const std::vector<ExpectedRun>& runs, const std::filesystem::path& cwd);

// A fresh, empty directory for one test, removed when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes `content` to the file `name` inside the directory; returns its full path.
  std::filesystem::path write(const std::string& name, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

// Converts CDL text to a netCDF-4 file at `nc_path` with ncgen; fails the
// calling test when ncgen does not succeed.
void cdl_to_netcdf4(const std::string& cdl, const std::filesystem::path& nc_path);

// The text of a fixture under tests/fixtures.
std::string read_fixture(const std::string& relative_path);
std::filesystem::path fixture_path(const std::string& relative_path);

// The whole content of a file.
std::string read_file(const std::filesystem::path& path);

}  // namespace quelmar_test
