// Hints at the fix, end to end: a run that fails on a file given with the
// wrong option, a directory, a damaged file or a pos_vek file too long keeps
// its messages and status and adds one line that points to the fix; options
// written with two dashes act as their one-dash forms.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gzip_bytes.hpp"
#include "product_inputs.hpp"
#include "run_tool.hpp"

namespace quelmar_test {
namespace {

// An Earth Explorer orbit file without records, which the reader of such
// files refuses.
const std::string kEofText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- precise orbit -->\n"
    "<Earth_Explorer_File xmlns=\"http://eop-cfi.esa.int/CFI\">\n"
    "  <Earth_Explorer_Header/>\n"
    "</Earth_Explorer_File>\n";

// The lines of an orbit file that quelmar could not read.
std::string orbit_refused(const std::string& first_error, const std::string& file) {
  return "ERROR: " + first_error + "\nERROR: Could not read file " + file + "\n";
}

// The lines of a product that quelmar could not read.
std::string product_refused(const std::string& first_error, const std::string& file) {
  return "ERROR: " + first_error + "\nERROR: quelmar could not process " + file + "\n";
}

const std::string kNotSp3 = "Not an SP3 file (the first line does not begin with #c or #d, and P or V) at line 1 of file ";

// The files every case may use, in one folder: a straight-line orbit of 12
// records (plain and as a gzip stream cut short), the product (plain and
// gzip-compressed), an SP3 orbit, an Earth Explorer orbit (plain and
// compressed), a netCDF classic file, a product whose header is damaged, a
// pos_vek orbit one record too long, a failed download's page, and a folder.
class Files {
 public:
  Files() {
    dir_.write("orbit.pos", straight_orbit(first_records(12)));
    const std::string packed = gzip(straight_orbit(first_records(12)));
    dir_.write("cut.pos.gz", packed.substr(0, packed.size() / 2));
    cdl_to_netcdf4(base_product(), dir_.path() / "product.nc");
    const std::string product = read_file(dir_.path() / "product.nc");
    dir_.write("product.nc.gz", gzip(product));
    // The header lies in the file's first kilobytes: bytes flipped there
    // make the library fail as it opens the file.
    std::string damaged = product;
    for (std::size_t i = kDamageStart; i < kDamageStart + kDamageLength; ++i) damaged[i] ^= 0x55;
    dir_.write("damaged.nc", damaged);
    std::filesystem::copy_file(fixture_path("sp3/ja2_tai_20min.sp3"), dir_.path() / "orbit.sp3");
    std::filesystem::copy_file(fixture_path("broken/damaged_netcdf3.nc"), dir_.path() / "classic.nc");
    std::filesystem::copy_file(fixture_path("broken/orbit_html.pos"), dir_.path() / "orbit_html.pos");
    std::filesystem::copy_file(fixture_path("broken/orbit_out_of_order.pos"), dir_.path() / "orbit_out_of_order.pos");
    const std::string eof = read_fixture("eof/s1a_resorb_10min.EOF");
    dir_.write("orbit.EOF", eof);
    dir_.write("orbit.EOF.gz", gzip(eof));
    dir_.write("no_records.EOF", kEofText);
    dir_.write("bulletin.gz", gzip(read_fixture("doris/ja2_por_12.txt")));
    // Orbits the pos_vek reader reads that a few kilobytes do not show:
    // lone CR line ends, and a first line longer than that.
    std::string cr = straight_orbit(first_records(100));
    for (char& c : cr) c = c == '\n' ? '\r' : c;
    dir_.write("cr.pos", cr);
    const std::string twelve = straight_orbit(first_records(12));
    dir_.write("long_line.pos", twelve.substr(0, twelve.find('\n')) + " " + std::string(5000, 'x') +
                                    twelve.substr(twelve.find('\n')));
    // A prediction cut after its second record.
    dir_.write("orbit.cpf", "H1 CPF  2  CNE 2018  6 13  6 164 1 jason3\nH2 1600201 4379 41240\n");
    dir_.write("empty", "");
    std::vector<int> records(30001);
    for (int k = 0; k < 30001; ++k) records[k] = k;
    dir_.write("long.pos", straight_orbit(records));
    std::filesystem::create_directory(dir_.path() / "folder");
  }
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  static constexpr std::size_t kDamageStart = 1024;
  static constexpr std::size_t kDamageLength = 128;
  TempDir dir_;
};

struct HintCase {
  const char* name;
  std::vector<std::string> args;
  std::string err;
  int status;
};

TEST(InputHints, EachFailureEndsWithItsHint) {
  const Files files;
  const std::string to_netcdf =
      ", not an orbit file: give it with -netcdf, and the orbit with -posvek, -sp3, -eof, -doris, -oem or -cpf\n";
  const std::vector<HintCase> cases = {
      // Swapped or wrong inputs.
      {"product as -posvek", {"-posvek", "product.nc", "-netcdf", "orbit.pos"},
       orbit_refused("Invalid record at line 1 of file product.nc", "product.nc") +
           "HINT: product.nc is an HDF5 (netCDF-4) file" + to_netcdf,
       1},
      {"compressed product as -posvek", {"-posvek", "product.nc.gz", "-netcdf", "product.nc"},
       orbit_refused("Invalid record at line 1 of file product.nc.gz", "product.nc.gz") +
           "HINT: product.nc.gz is an HDF5 (netCDF-4) file" + to_netcdf,
       1},
      {"netCDF classic file as -posvek", {"-posvek", "classic.nc", "-netcdf", "product.nc"},
       orbit_refused("Invalid record at line 1 of file classic.nc", "classic.nc") +
           "HINT: classic.nc is a netCDF file" + to_netcdf,
       1},
      {"product as -sp3", {"-sp3", "product.nc", "-netcdf", "product.nc"},
       orbit_refused(kNotSp3 + "product.nc", "product.nc") + "HINT: product.nc is an HDF5 (netCDF-4) file" + to_netcdf,
       1},
      {"SP3 as -posvek", {"-posvek", "orbit.sp3", "-netcdf", "product.nc"},
       orbit_refused("Invalid record at line 2 of file orbit.sp3", "orbit.sp3") +
           "HINT: orbit.sp3 is an SP3 orbit file: give it with -sp3, not -posvek\n",
       1},
      {"EOF as -posvek", {"-posvek", "orbit.EOF", "-netcdf", "product.nc"},
       orbit_refused("Invalid record at line 1 of file orbit.EOF", "orbit.EOF") +
           "HINT: orbit.EOF is an Earth Explorer orbit file (EOF): give it with -eof, not -posvek\n",
       1},
      {"compressed EOF as -posvek", {"-posvek", "orbit.EOF.gz", "-netcdf", "product.nc"},
       orbit_refused("Invalid record at line 1 of file orbit.EOF.gz", "orbit.EOF.gz") +
           "HINT: orbit.EOF.gz is an Earth Explorer orbit file (EOF): give it with -eof, not -posvek\n",
       1},
      // A CNES bulletin needs -doris-time besides -doris: its option is named,
      // and the reader's message then asks for the time scale.
      {"CNES bulletin as -posvek", {"-posvek", "bulletin.gz", "-netcdf", "product.nc"},
       orbit_refused("Invalid record at line 1 of file bulletin.gz", "bulletin.gz") +
           "HINT: bulletin.gz is a DORIS orbit file: give it with -doris, not -posvek\n",
       1},
      {"pos_vek as -sp3", {"-sp3", "orbit.pos", "-netcdf", "product.nc"},
       orbit_refused(kNotSp3 + "orbit.pos", "orbit.pos") +
           "HINT: orbit.pos is a pos_vek orbit file: give it with -posvek, not -sp3\n",
       1},
      {"pos_vek as -netcdf", {"-posvek", "orbit.pos", "-netcdf", "orbit.pos"},
       product_refused("NetCDF: Unknown file format", "orbit.pos") +
           "HINT: orbit.pos is a pos_vek orbit file, not a product: give it with -posvek, and the product with "
           "-netcdf\n",
       2},
      {"SP3 as -netcdf", {"-sp3", "orbit.sp3", "-netcdf", "orbit.sp3"},
       product_refused("NetCDF: Unknown file format", "orbit.sp3") +
           "HINT: orbit.sp3 is an SP3 orbit file, not a product: give it with -sp3, and the product with -netcdf\n",
       2},
      {"long line pos_vek as -netcdf", {"-posvek", "orbit.pos", "-netcdf", "long_line.pos"},
       product_refused("NetCDF: Unknown file format", "long_line.pos") +
           "HINT: long_line.pos is a pos_vek orbit file, not a product: give it with -posvek, and the product with "
           "-netcdf\n",
       2},
      {"lone CR pos_vek as -netcdf", {"-posvek", "orbit.pos", "-netcdf", "cr.pos"},
       product_refused("NetCDF: Unknown file format", "cr.pos") +
           "HINT: cr.pos is a pos_vek orbit file, not a product: give it with -posvek, and the product with -netcdf\n",
       2},
      // An orbit file the option it belongs to does not read either: what it is, and why.
      {"unreadable EOF as -sp3", {"-sp3", "no_records.EOF", "-netcdf", "product.nc"},
       orbit_refused(kNotSp3 + "no_records.EOF", "no_records.EOF") +
           "HINT: no_records.EOF is an Earth Explorer orbit file (EOF), but -eof does not read it either: File "
           "no_records.EOF holds no Data_Block/List_of_OSVs: no orbit records\n",
       1},
      {"unreadable pos_vek as -netcdf", {"-posvek", "orbit.pos", "-netcdf", "orbit_out_of_order.pos"},
       product_refused("NetCDF: Unknown file format", "orbit_out_of_order.pos") +
           "HINT: orbit_out_of_order.pos is a pos_vek orbit file, not a product, but -posvek does not read it either: "
           "Epochs must increase strictly at line 9 of file orbit_out_of_order.pos\n",
       2},
      // A CPF prediction given with another option, or cut short.
      {"CPF as -sp3", {"-sp3", "orbit.cpf", "-netcdf", "product.nc"},
       orbit_refused(kNotSp3 + "orbit.cpf", "orbit.cpf") +
           "HINT: orbit.cpf is an ILRS CPF prediction file, but -cpf does not read it either: H2 record of 4 fields, "
           "too few for CPF version 2 (at least 23) at line 2 of file orbit.cpf\n",
       1},
      {"CPF as -netcdf", {"-posvek", "orbit.pos", "-netcdf", "orbit.cpf"},
       product_refused("NetCDF: Unknown file format", "orbit.cpf") +
           "HINT: orbit.cpf is an ILRS CPF prediction file, not a product, but -cpf does not read it either: H2 "
           "record of 4 fields, too few for CPF version 2 (at least 23) at line 2 of file orbit.cpf\n",
       2},
      // An empty file suggests nothing.
      {"empty file as -netcdf", {"-posvek", "orbit.pos", "-netcdf", "empty"},
       product_refused("NetCDF: Unknown file format", "empty"), 2},
      // Directories, for every file.
      {"folder as -posvek", {"-posvek", "folder", "-netcdf", "product.nc"},
       orbit_refused("Could not open file folder", "folder") + "HINT: folder is a directory: -posvek takes a file\n",
       1},
      {"folder as -sp3", {"-sp3", "folder", "-netcdf", "product.nc"},
       orbit_refused("Could not open file folder", "folder") + "HINT: folder is a directory: -sp3 takes a file\n", 1},
      {"folder as -summary", {"-posvek", "orbit.pos", "-netcdf", "product.nc", "-summary", "folder"},
       "ERROR: Could not open summary file folder\nHINT: folder is a directory: -summary takes a file\n", 1},
      {"folder as -diffs", {"-posvek", "orbit.pos", "-netcdf", "product.nc", "-diffs", "folder"},
       "ERROR: Could not open diffs file folder\nHINT: folder is a directory: -diffs takes a file\n", 1},
      // Damaged files.
      {"damaged product header", {"-posvek", "orbit.pos", "-netcdf", "damaged.nc"},
       "ERROR: NetCDF: HDF error\n"
       "ERROR: While reading the file's header (its groups, variables and attributes)\n"
       "ERROR: quelmar could not process damaged.nc\n",
       2},
      {"gzip orbit cut short", {"-posvek", "cut.pos.gz", "-netcdf", "product.nc"},
       orbit_refused("Read error in file cut.pos.gz", "cut.pos.gz") +
           "HINT: The gzip stream of cut.pos.gz ends early or is damaged (cut short in a download or a copy?): fetch "
           "the file again\n",
       1},
      // The pos_vek format's limit.
      {"pos_vek orbit of 30001 records", {"-posvek", "long.pos", "-netcdf", "product.nc"},
       "ERROR: Reset orbit dimension to > 30000\nERROR: Could not read file long.pos\n"
       "HINT: A pos_vek orbit file holds at most 30000 records here; an SP3 (-sp3), EOF (-eof), DORIS (-doris), OEM "
       "(-oem) or CPF (-cpf) orbit file has no such limit\n",
       1},
      // A file that is what its option reads, but faulty: no hint.
      {"failed download as -posvek", {"-posvek", "orbit_html.pos", "-netcdf", "product.nc"},
       orbit_refused("Invalid record at line 1 of file orbit_html.pos", "orbit_html.pos"), 1},
      {"missing orbit", {"-posvek", "none.pos", "-netcdf", "product.nc"},
       orbit_refused("Could not open file none.pos", "none.pos"), 1},
      {"missing product", {"-posvek", "orbit.pos", "-netcdf", "none.nc"},
       product_refused("No such file or directory", "none.nc"), 2},
  };
  for (const HintCase& c : cases) {
    const ToolRun run = run_quelmar(c.args, files.path());
    EXPECT_EQ(run.err, c.err) << c.name;
    EXPECT_EQ(run.status, c.status) << c.name;
  }
}

// "--posvek", "--netcdf", "--summary" and every other option with two
// dashes act as the option; "--help" and "--version" keep their meaning, and
// any other word with two dashes is still an unknown option.
TEST(InputHints, TwoDashOptions) {
  const Files files;
  const ToolRun one = run_quelmar({"-posvek", "orbit.pos", "-netcdf", "product.nc", "-summary", "one.json", "-threads",
                                   "2", "-diffs", "one.nc"},
                                  files.path());
  ASSERT_EQ(one.status, 0) << one.err;
  const ToolRun two = run_quelmar({"--posvek", "orbit.pos", "--netcdf", "product.nc", "--summary", "two.json",
                                   "--threads", "2", "--diffs", "two.nc"},
                                  files.path());
  EXPECT_EQ(two.out, one.out);
  EXPECT_EQ(two.err, "");
  EXPECT_EQ(two.status, 0);
  EXPECT_EQ(read_file(files.path() / "two.json"), read_file(files.path() / "one.json"));
  EXPECT_TRUE(std::filesystem::is_regular_file(files.path() / "two.nc"));

  const ToolRun sp3 = run_quelmar({"--sp3", "orbit.sp3", "--sat", "L27", "--netcdf", "product.nc"}, files.path());
  EXPECT_EQ(sp3.out.rfind("*** SUCCESS reading SP3 file.", 0), 0u) << sp3.out << sp3.err;

  const ToolRun warned =
      run_quelmar({"--posvek", "orbit.pos", "--sumary", "x.json", "--netcdf", "product.nc", "--diffs"}, files.path());
  EXPECT_EQ(warned.out, one.out);
  EXPECT_EQ(warned.err, "WARNING: Unknown option --sumary ignored (did you mean -summary?)\nWARNING: Option --diffs without a value ignored\n");
  EXPECT_EQ(warned.status, 0);

  const ToolRun help = run_quelmar({"--help"}, files.path());
  const ToolRun usage = run_quelmar({"--h"}, files.path());
  EXPECT_EQ(help.out.rfind("Usage: quelmar -posvek", 0), 0u);
  EXPECT_EQ(usage.out, run_quelmar({"-h"}, files.path()).out);
  EXPECT_NE(usage.out, help.out);
}

#ifdef QUELMAR_SAMPLEGEN
// The sample generator never writes a pos_vek orbit that quelmar refuses: it
// stops, having written nothing, with a message instead.
TEST(InputHints, SamplegenWritesNoPosvekOrbitQuelmarRefuses) {
  TempDir dir;
  const ToolRun run = run_program(QUELMAR_SAMPLEGEN, {"--orbit", "o.pos", "--product", "p.nc", "--orbit-duration",
                                                       "300000", "--product-duration", "10"},
                                  dir.path());
  EXPECT_EQ(run.err,
            "quelmar-samplegen: an orbit of 30001 records is more than quelmar reads from a pos_vek file (30000): "
            "shorten --orbit-duration (at most 299990 s without a gap)\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  const ToolRun longest = run_program(QUELMAR_SAMPLEGEN, {"--orbit", "o.pos", "--product", "p.nc", "--orbit-duration",
                                                           "299990", "--product-duration", "10"},
                                      dir.path());
  EXPECT_EQ(longest.status, 0) << longest.err;
  EXPECT_EQ(run_quelmar({"-posvek", "o.pos", "-netcdf", "p.nc"}, dir.path()).status, 0);
}
#endif

}  // namespace
}  // namespace quelmar_test
