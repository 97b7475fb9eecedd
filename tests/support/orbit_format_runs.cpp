#include "orbit_format_runs.hpp"

#include "captured_read.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

namespace quelmar_test {

const OrbitFormat& orbit_format_named(const char* json_name) {
  const OrbitFormat* format = orbit_format_of_json_name(json_name);
  if (format == nullptr) {
    ADD_FAILURE() << "no orbit format " << json_name;
    throw std::invalid_argument(json_name);
  }
  return *format;
}

CapturedRead read_orbit_fixture(const char* json_name, const std::string& name, const char* satellite,
                                OrbitFacts* facts) {
  return captured_format_read(orbit_format_named(json_name), fixture_path(std::string(json_name) + "/" + name).string(),
                              satellite, facts);
}

void generate_orbit_with_hole(const std::string& samplegen, const TempDir& dir, const std::string& orbit_name) {
  const ToolRun gen = run_program(samplegen,
                                  {"--date", "2024-03-01", "--orbit-duration", "7200", "--rate", "1", "--product-start",
                                   "2800", "--product-duration", "600", "--gap-start", "3000", "--gap-duration", "300",
                                   "--outside", "2", "--orbit", orbit_name, "--product", "product.nc"},
                                  dir.path());
  ASSERT_EQ(gen.status, 0) << gen.err;
}

void posvek_report(const TempDir& dir, std::string* report) {
  const ToolRun posvek = run_quelmar({"-posvek", "orbit.pos", "-netcdf", "product.nc", "-summary", "posvek.json"},
                                     dir.path());
  ASSERT_EQ(posvek.status, 0) << posvek.err;
  EXPECT_EQ(posvek.err, "");
  const std::string first_line = "*** SUCCESS reading pos-vek file. 691 records\n";
  ASSERT_TRUE(posvek.out.starts_with(first_line));
  *report = posvek.out.substr(first_line.size());
  // The report holds the hole and the ends.
  ASSERT_NE(report->find("WARNING: Orbit gap at ttai = "), std::string::npos);
  ASSERT_NE(report->find("WARNING: netCDF file time is before first time on orbit file"), std::string::npos);
}

void packed_file(const TempDir& dir, const std::string& name, const std::string& packer, std::string* file) {
  *file = name;
  if (packer.empty()) return;
  *file = name + ".packed";
  // A .TGZ holds the file and, when there is one beside it, its header file
  // of the same stem (NAME.HDR), as the data portals deliver orbit files.
  const std::string stem = name.substr(0, name.rfind('.'));
  const std::string command =
      packer == "zip"   ? "/usr/bin/zip -q " + *file + " " + name
      : packer == "tgz" ? "/bin/tar czf " + *file + " " + name + " $(ls " + stem + ".HDR 2>/dev/null)"
                        : packer + " -c " + name + " > " + *file;
  ASSERT_EQ(run_program("/bin/sh", {"-c", command}, dir.path()).status, 0) << command;
}

void expect_posvek_results(const TempDir& dir, const ToolRun& run, const std::string& reader_line,
                           const std::string& report, const std::string& summary_name, const std::string& orbit_file) {
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, reader_line + report);
  std::string summary = read_file(dir.path() / summary_name);
  const std::string quoted = "\"" + orbit_file + "\"";
  ASSERT_NE(summary.find(quoted), std::string::npos);
  summary.replace(summary.find(quoted), quoted.size(), "\"orbit.pos\"");
  // What the orbit names of its satellite: a pos_vek file names none.
  const std::regex orbit_satellite(R"(\n    "orbit": \{\n      "named": [^\n]*\n      "satellite": [^\n]*\n    \},)");
  // What the summary says of the orbit file itself: its format, class and provenance.
  const std::regex orbit(R"(\n  "orbit": \{\n    "format": [^\n]*\n    "class": [^\n]*\n    "provenance": (\{\}|\{\n(      [^\n]*\n)*    \})\n  \},)");
  const std::string posvek = read_file(dir.path() / "posvek.json");
  ASSERT_TRUE(std::regex_search(summary, orbit_satellite)) << summary;
  ASSERT_TRUE(std::regex_search(summary, orbit)) << summary;
  const auto without_orbit = [&](const std::string& text) {
    return std::regex_replace(std::regex_replace(text, orbit_satellite, ""), orbit, "");
  };
  EXPECT_EQ(without_orbit(summary), without_orbit(posvek));
}

void expect_posvek_results_in_format(const TempDir& dir, const OrbitFormat& format, const std::string& name,
                                     const std::string& packer, const std::vector<std::string>& more_args,
                                     const std::string& reader_line, const std::string& report) {
  std::string file;
  ASSERT_NO_FATAL_FAILURE(packed_file(dir, name, packer, &file));
  const std::string summary = std::string(format.json_name) + ".json";
  std::vector<std::string> args = {format.option, file, "-netcdf", "product.nc", "-summary", summary};
  args.insert(args.end(), more_args.begin(), more_args.end());
  const ToolRun run = run_quelmar(args, dir.path());
  // The report and the summary of pos_vek, but for the reader's line and the orbit file's name.
  ASSERT_NO_FATAL_FAILURE(expect_posvek_results(dir, run, reader_line, report, summary, file));
}

}  // namespace quelmar_test
