// The command line as a user meets it: every way of giving, misgiving or
// omitting the two options, checked on the real executable's whole output.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "product_inputs.hpp"
#include "run_tool.hpp"
#include "version.hpp"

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
    "\n"
    // The usage text above is kept as it always was; what it does not know follows it.
    "More options:\n"
    "   -summary FILE    also write a JSON summary of the run to FILE\n"
    "   -sp3 FILE        the orbit as an SP3 file, instead of -posvek\n"
    "   -eof FILE        the orbit as an Earth Explorer orbit file (EOF), instead of -posvek\n"
    "   -doris FILE      the orbit as a DORIS orbit file with a PDS header (Envisat DOR_VOR_AX, CNES bulletin "
    "JA2_POR_AX), instead of -posvek\n"
    "   -oem FILE        the orbit as a CCSDS orbit ephemeris message (OEM, KVN or XML), instead of -posvek\n"
    "   -cpf FILE        the orbit as an ILRS CPF prediction file (versions 1 and 2), instead of -posvek\n"
    "   -sat ID          the satellite to take from an SP3 file, or the object from an OEM, of several\n"
    "   -doris-time SCALE the time scale (utc or tai) of a -doris CNES orbit bulletin's epochs, which the file does "
    "not state\n"
    "   -eop FILE        the Earth's orientation (IERS EOP 14 or 20 C04, or finals2000A), for an orbit in an "
    "inertial frame\n"
    "   -diffs FILE      also write the per-epoch differences and bias estimates to FILE (CF netCDF-4)\n"
    "   -threads N       worker threads (default: the CPUs available to the process)\n"
    "   -layout NAME     read the product as this layout (sentinel3, cryosat, jason, grouped) instead of the one its "
    "content shows\n"
    "   -rate HZ         compare the product's 1 Hz (default) or 20 Hz positions\n"
    "   -ellipsoid NAME  the product's reference ellipsoid, instead of the one it states: wgs84, grs80, topex, or "
    "A,INVF (semi-major axis in m, inverse flattening)\n"
    "   -any-satellite   compare even when the product and the orbit name different satellites\n"
    "   --describe FILE... describe each FILE (product, product folder or orbit) as one line of JSON\n"
    "   --batch LIST     run each line of LIST (- for standard input) as a run of its own, in this process\n"
    "   --formats        list the orbit formats quelmar reads, one line of JSON each\n"
    "   --compare SOURCE... compare the positions of the SOURCEs (orbit files or products) with those of the first\n"
    "   -step S          --compare at every S seconds (whole multiples of S in TAI) instead of the reference's "
    "epochs\n"
    "   -frame NAME      --compare in the frame of earth-fixed (default) or inertial velocity\n"
    "   -helmert N       --compare: the Helmert transformation's parameters, 3 (default) or 7\n"
    "-posvek is required only when none of -sp3, -eof, -doris, -oem and -cpf gives the orbit. Each input file may be\n"
    "compressed (gzip, compress, bzip2 or xz) or a zip archive of it. The complete help: quelmar --help\n";

const std::string kPosvekRequired = "-posvek option is required.\n";
const std::string kNetcdfRequired = "-netcdf option is required.\n";
// The line on standard error after kPosvekRequired.
const std::string kOrbitHint =
    "HINT: Give the orbit with -posvek FILE (pos_vek), -sp3 FILE (SP3), -eof FILE (Earth Explorer orbit file), "
    "-doris FILE (DORIS orbit file), -oem FILE (CCSDS orbit ephemeris message) or -cpf FILE (ILRS CPF prediction "
    "file); quelmar --help describes every option\n";

std::string orbit_unreadable(const std::string& path) {
  return "ERROR: Could not open file " + path + "\nERROR: Could not read file " + path + "\n";
}

// A product that does not exist, after an orbit that was read.
std::string product_missing(const std::string& path) {
  return "ERROR: No such file or directory\nERROR: quelmar could not process " + path + "\n";
}

const std::string kOrbitRead = "*** SUCCESS reading pos-vek file. 1 records\n";

std::string unknown(const std::string& word) { return "WARNING: Unknown option " + word + " ignored\n"; }
// The same warning for a word close to one option's spelling.
std::string unknown(const std::string& word, const std::string& meant) {
  return "WARNING: Unknown option " + word + " ignored (did you mean " + meant + "?)\n";
}
std::string without_value(const std::string& option) {
  return "WARNING: Option " + option + " without a value ignored\n";
}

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
      {"help misspelled is a stray word", {"--hlep"}, kPosvekRequired, unknown("--hlep", "--help") + kOrbitHint, 1},
      {"nothing but stray words", {"orbit.pos", "p.nc"}, kPosvekRequired, kOrbitHint, 1},
      {"both missing: only the first message", {"-netcdf"}, kPosvekRequired, without_value("-netcdf") + kOrbitHint, 1},
      {"-posvek last", {"-netcdf", "p.nc", "-posvek"}, kPosvekRequired, without_value("-posvek") + kOrbitHint, 1},
      {"-posvek last after a taken value", {"-posvek", "orbit.pos", "-netcdf", "p.nc", "-posvek"},
       kOrbitRead, without_value("-posvek") + product_missing("p.nc"), 2},
      {"-netcdf missing", {"-posvek", "orbit.pos"}, kNetcdfRequired, "", 1},
      {"-netcdf last", {"-posvek", "orbit.pos", "-netcdf"}, kNetcdfRequired, without_value("-netcdf"), 1},
      {"options in either order", {"-netcdf", "p.nc", "-posvek", "orbit.pos"}, kOrbitRead,
       product_missing("p.nc"), 2},
      {"later value wins", {"-posvek", "a.pos", "-netcdf", "a.nc", "-posvek", "orbit.pos", "-netcdf", "b.nc"},
       kOrbitRead, product_missing("b.nc"), 2},
      {"stray words are skipped", {"stray", "-posvek", "orbit.pos", "x", "-netcdf", "p.nc", "y"}, kOrbitRead,
       product_missing("p.nc"), 2},
      {"-netcdf as the orbit file name", {"-posvek", "-netcdf", "p.nc"}, kOrbitRead, product_missing("p.nc"), 2},
      {"-netcdf as the orbit file name, at the end", {"-posvek", "-netcdf"}, kNetcdfRequired,
       without_value("-netcdf"), 1},
      {"options are case-sensitive", {"-POSVEK", "orbit.pos", "-netcdf", "p.nc"}, kPosvekRequired,
       unknown("-POSVEK", "-posvek") + kOrbitHint, 1},
      // Unknown words still change nothing but standard error, one warning each, in order.
      {"a misspelled option", {"-posvek", "orbit.pos", "-netcdf", "p.nc", "-sumary", "s.json"}, kOrbitRead,
       unknown("-sumary", "-summary") + product_missing("p.nc"), 2},
      {"several unknown words", {"-x", "-posvek", "orbit.pos", "-", "-netcdf", "p.nc", "--nc", "-1"},
       kOrbitRead, unknown("-x") + unknown("-") + unknown("--nc") + unknown("-1") + product_missing("p.nc"), 2},
      {"an unknown word as an option's value", {"-netcdf", "-p.nc", "-posvek", "-x"}, "",
       orbit_unreadable("-x"), 1},
      {"warnings before the usage text", {"-x", "-h", "-y"}, kUsage, unknown("-x"), 0},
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

// A word close to one option's spelling is named in its warning, which
// changes nothing else: the run goes on as without the word, to its status.
TEST(CommandLine, MistypedOptionNamesTheOptionMeant) {
  const struct {
    const char* word;
    const char* meant;  // null: no option is close, or two are equally close
  } cases[] = {
      {"-summery", "-summary"}, {"--summery", "-summary"}, {"-SUMMARY", "-summary"}, {"-ellipsiod", "-ellipsoid"},
      {"-thread", "-threads"},  {"-sta", "-sat"},          {"-sp", "-sp3"},          {"--verison", "--version"},
      {"-x", nullptr},          {"-sa3", nullptr},         {"-nc", nullptr},         {"-summaries", nullptr},
  };
  quelmar_test::TempDir dir;
  dir.write("orbit.pos", quelmar_test::straight_orbit(quelmar_test::first_records(12)));
  quelmar_test::cdl_to_netcdf4(quelmar_test::base_product(), dir.path() / "p.nc");
  const ToolRun plain = run_quelmar({"-posvek", "orbit.pos", "-netcdf", "p.nc"}, dir.path());
  ASSERT_EQ(plain.status, 0) << plain.err;
  for (const auto& c : cases) {
    const ToolRun run = run_quelmar({"-posvek", "orbit.pos", c.word, "s.json", "-netcdf", "p.nc"}, dir.path());
    EXPECT_EQ(run.out, plain.out) << c.word;
    EXPECT_EQ(run.err, c.meant != nullptr ? unknown(c.word, c.meant) : unknown(c.word)) << c.word;
    EXPECT_EQ(run.status, 0) << c.word;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "s.json"));
}

std::string summary_unopenable(const std::string& path) {
  return "ERROR: Could not open summary file " + path + "\n";
}

// The same for a directory, with the hint that says so.
std::string summary_is_a_directory(const std::string& path) {
  return summary_unopenable(path) + "HINT: " + path + " is a directory: -summary takes a file\n";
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
       without_value("-summary") + product_missing("p.nc"), 2, {}},
      {"later value wins", {"-summary", "a.json", "-posvek", "orbit.pos", "-netcdf", "p.nc", "-summary", "b.json"},
       kOrbitRead, product_missing("p.nc"), 2, {"b.json"}},
      {"its value is never an option", {"-posvek", "orbit.pos", "-summary", "-netcdf", "p.nc"}, kNetcdfRequired, "",
       1, {}},
      {"-h as its value", {"-posvek", "orbit.pos", "-netcdf", "p.nc", "-summary", "-h"}, kOrbitRead,
       product_missing("p.nc"), 2, {"-h"}},
      {"-summary as the orbit file name", {"-posvek", "-summary", "s.json", "-netcdf", "p.nc"}, kOrbitRead,
       product_missing("p.nc"), 2, {"s.json"}},
      {"missing options come first", {"-summary", "/nonexistent/dir/x.json", "-netcdf", "p.nc"}, kPosvekRequired,
       kOrbitHint, 1, {}},
      {"directory that does not exist",
       {"-posvek", "orbit.pos", "-netcdf", "p.nc", "-summary", "/nonexistent/dir/x.json"},
       "",
       summary_unopenable("/nonexistent/dir/x.json"),
       1,
       {}},
      {"a directory", {"-posvek", "orbit.pos", "-netcdf", "p.nc", "-summary", "."}, "", summary_is_a_directory("."), 1,
       {}},
      {"the orbit file", {"-posvek", "orbit.pos", "-netcdf", "p.nc", "-summary", "./orbit.pos"}, "",
       "ERROR: Summary file ./orbit.pos is an input file\n", 1, {}},
      {"checked before the orbit is read",
       {"-posvek", "missing.pos", "-netcdf", "p.nc", "-summary", "."}, "", summary_is_a_directory("."), 1, {}},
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

// The option words of the lines of `text` that match `line` (a regular
// expression whose first group holds the words), each "-x" in that group.
std::set<std::string> option_words(const std::string& text, const std::regex& line) {
  std::set<std::string> words;
  const std::regex word(R"((?:^|[^A-Za-z0-9-])(--?[A-Za-z][A-Za-z0-9]*))");
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    std::smatch m;
    if (!std::regex_search(l, m, line)) continue;
    const std::string group = m[1];
    for (std::sregex_iterator it(group.begin(), group.end(), word), end; it != end; ++it) words.insert((*it)[1]);
  }
  return words;
}

// --help and --version answer alone, wherever they stand, with status 0; as
// an option's value they are that value. The help lists every option the
// table of doc/options.md and the manual page's OPTIONS describe.
TEST(CommandLine, HelpAndVersion) {
  TempDir dir;
  dir.write("orbit.pos", "d t 0 0 7000 0 0\n");
  const ToolRun help = run_quelmar({"--help"}, dir.path());
  EXPECT_EQ(help.out.rfind("Usage: quelmar -posvek ORBIT_FILE -netcdf PRODUCT", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("\nExit status:\n  0  "), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("\nThe manual: man quelmar\n"), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.status, 0);

  const ToolRun later = run_quelmar({"-posvek", "orbit.pos", "-x", "--help", "-netcdf"}, dir.path());
  EXPECT_EQ(later.out, help.out);
  EXPECT_EQ(later.err, unknown("-x"));
  EXPECT_EQ(later.status, 0);

  // The orbit formats, as the archive check learns them: one JSON line each.
  const ToolRun formats = run_quelmar({"--formats", "-posvek"}, dir.path());
  EXPECT_EQ(formats.out,
            "{\"format\":\"posvek\",\"option\":\"-posvek\",\"name\":\"pos_vek\",\"several_satellites\":false}\n"
            "{\"format\":\"sp3\",\"option\":\"-sp3\",\"name\":\"SP3\",\"several_satellites\":true}\n"
            "{\"format\":\"eof\",\"option\":\"-eof\",\"name\":\"EOF\",\"several_satellites\":false}\n"
            "{\"format\":\"doris\",\"option\":\"-doris\",\"name\":\"DORIS\",\"several_satellites\":false}\n"
            "{\"format\":\"oem\",\"option\":\"-oem\",\"name\":\"OEM\",\"several_satellites\":true}\n"

            "{\"format\":\"cpf\",\"option\":\"-cpf\",\"name\":\"CPF\",\"several_satellites\":false}\n");
  EXPECT_EQ(formats.err, "");
  EXPECT_EQ(formats.status, 0);

  const ToolRun version = run_quelmar({"--version", "-posvek"}, dir.path());
  EXPECT_EQ(version.out, std::string("quelmar ") + kQuelmarVersion + "\n");
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.status, 0);

  const ToolRun as_value = run_quelmar({"-netcdf", "--version", "-posvek", "--help"}, dir.path());
  EXPECT_EQ(as_value.out, "");
  EXPECT_EQ(as_value.err, orbit_unreadable("--help"));
  EXPECT_EQ(as_value.status, 1);

  // Every option of the help (its lines "  -x ..." and "  -a, -b ...").
  const std::set<std::string> in_help = option_words(help.out, std::regex(R"(^  (-[^ ,]*(?:, -[^ ,]*)*))"));
  for (const char* word : {"-posvek", "-netcdf", "-summary", "-h", "-H", "-help", "--help", "--version"}) {
    EXPECT_EQ(in_help.count(word), 1u) << word;
  }
  const std::filesystem::path source = std::filesystem::path(QUELMAR_FIXTURES).parent_path().parent_path();
  const std::string manual = std::regex_replace(quelmar_test::read_file(source / "doc/quelmar.1"), std::regex(R"(\\-)"), "-");
  const std::string options = manual.substr(manual.find(".SH OPTIONS"), manual.find(".SH REPORT") - manual.find(".SH OPTIONS"));
  const std::set<std::string> in_manual = option_words(options, std::regex(R"(^\.B[IR]? (.*))"));
  // The option table of the manual's options page, in its section "Running it".
  const std::string readme = quelmar_test::read_file(source / "doc/options.md");
  const std::size_t running = readme.find("## Running it");
  const std::string running_it = readme.substr(running, readme.find("\n## ", running + 1) - running);
  const std::set<std::string> in_readme = option_words(running_it, std::regex(R"(^\| `(-[^|]*)\|)"));
  EXPECT_GE(in_manual.size(), 5u);
  EXPECT_GE(in_readme.size(), 5u);
  // The manual's SYNOPSIS lists every option of the help, and nothing else.
  const std::string synopsis =
      manual.substr(manual.find(".SH SYNOPSIS"), manual.find(".SH DESCRIPTION") - manual.find(".SH SYNOPSIS"));
  EXPECT_EQ(option_words(synopsis, std::regex(R"(^\.[A-Z]+ (.*))")), in_help);
  // The help's exit statuses are the manual's, every one of them.
  std::set<std::string> help_statuses, manual_statuses;
  const std::string statuses = help.out.substr(help.out.find("\nExit status:\n"));
  const std::regex help_status(R"(\n  ([0-9]+)  )");
  for (std::sregex_iterator it(statuses.begin(), statuses.end(), help_status), end; it != end; ++it) {
    help_statuses.insert((*it)[1]);
  }
  const std::size_t exit_at = manual.find(".SH EXIT STATUS");
  const std::string exit_section = manual.substr(exit_at, manual.find(".PP", exit_at) - exit_at);
  const std::regex manual_status(R"(\n\.B ([0-9]+)\n)");
  for (std::sregex_iterator it(exit_section.begin(), exit_section.end(), manual_status), end; it != end; ++it) {
    manual_statuses.insert((*it)[1]);
  }
  EXPECT_EQ(help_statuses, (std::set<std::string>{"0", "1", "2", "3", "4", "5"}));
  EXPECT_EQ(manual_statuses, help_statuses);
  for (const std::set<std::string>* documented : {&in_manual, &in_readme}) {
    for (const std::string& word : *documented) EXPECT_EQ(in_help.count(word), 1u) << word << " is not in --help";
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

// The "-diffs" option is scanned like "-summary"; its file is refused or
// found unwritable before the orbit is read, and a run that fails leaves
// nothing behind (no product exists here: every run that starts fails).
TEST(CommandLine, DiffsOptionTable) {
  const std::vector<Case> cases = {
      {"last argument: ignored", {"-posvek", "orbit.pos", "-netcdf", "p.nc", "-diffs"}, kOrbitRead,
       without_value("-diffs") + product_missing("p.nc"), 2},
      {"its value is never an option", {"-posvek", "orbit.pos", "-diffs", "-netcdf", "p.nc"}, kNetcdfRequired, "", 1},
      {"removed when the run fails", {"-posvek", "orbit.pos", "-netcdf", "p.nc", "-diffs", "d.nc"}, kOrbitRead,
       product_missing("p.nc"), 2},
      {"later value wins", {"-diffs", "d.nc", "-posvek", "orbit.pos", "-netcdf", "p.nc", "-diffs", "./orbit.pos"}, "",
       "ERROR: Diffs file ./orbit.pos is an input file\n", 1},
      {"checked before the orbit is read", {"-posvek", "missing.pos", "-netcdf", "p.nc", "-diffs", "no/d.nc"}, "",
       "ERROR: Could not open diffs file no/d.nc\n", 1},
      {"the summary file first", {"-posvek", "orbit.pos", "-netcdf", "p.nc", "-diffs", ".", "-summary", "."}, "",
       summary_is_a_directory("."), 1},
  };
  const std::string orbit = "d t 0 0 7000 0 0\n";
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("orbit.pos", orbit);
    const ToolRun run = run_quelmar(c.args, dir.path());
    EXPECT_EQ(run.out, c.out) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    EXPECT_EQ(run.status, c.status) << c.name;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"orbit.pos"}) << c.name;
    EXPECT_EQ(quelmar_test::read_file(dir.path() / "orbit.pos"), orbit) << c.name;
  }
}

namespace {

// "-threads" takes a whole number from 1 to 1024; anything else, or no
// value, is refused before any file is read; without a value it is ignored. A good value changes nothing.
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
      {"no value: ignored", {"-posvek", "orbit.pos", "-netcdf", "p.nc", "-threads"}, kOrbitRead,
       without_value("-threads") + product_missing("p.nc"), 2},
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
