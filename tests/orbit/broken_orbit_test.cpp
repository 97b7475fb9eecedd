// Realistic broken orbit files, end to end: each fixture under
// tests/fixtures/broken/ is run through the real executable with the small
// product of tests/fixtures/product/, and its whole standard output,
// standard error and exit status are compared with what a user must see.
// A file the tool accepts must give exactly the report of the clean orbit,
// orbit.pos, whose report is the first case.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "run_tool.hpp"

namespace quelmar_test {
namespace {

const std::string kCleanReport =
    "*** SUCCESS reading pos-vek file. 16 records\n"
    "     0    516715231.500000     -1.415128    358.029111      1256830.868     -1.415128    358.029111      "
    "1256830.865     -0.003128      0.123000      0.119872\n"
    "     1    516715246.250000     -0.858945    358.804029      1252514.775     -0.858945    358.804029      "
    "1252514.776      0.001152     -0.045000     -0.043848\n"
    "     2    516715269.000000      0.000000      0.000000      1250000.000      0.000000      0.000000      "
    "1250000.000     -0.000000      0.000000     -0.000000\n"
    "     3    516715282.750000      0.519240      0.722906      1250918.734      0.519240      0.722906      "
    "1250918.729     -0.004688      0.067000      0.062312\n"
    "     4    516715307.000000      1.433965      1.997146      1257014.149      1.433965      1.997146      "
    "1257014.152      0.002506     -0.201000     -0.198494\n"
    "     5    516715320.500000      1.942067      2.705742      1262878.194      1.942067      2.705742      "
    "1262878.194     -0.000756      0.012000      0.011244\n"
    "*** SUCCESS interpolating netCDF file. RMS of orbit difference = 2.580022 mm!\n";

const std::string kNoRms = "*** SUCCESS interpolating netCDF file. RMS of orbit difference = 0.000000 mm!\n";

// The product's epochs, as the warnings print them.
const std::vector<std::string> kEpochs = {"516715231.500000", "516715246.250000", "516715269.000000",
                                          "516715282.750000", "516715307.000000", "516715320.500000"};

// `line_start` + epoch + "\n" for every product epoch.
std::string per_epoch(const std::string& line_start) {
  std::string text;
  for (const std::string& e : kEpochs) text += line_start + e + "\n";
  return text;
}

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// The two lines of an orbit file the reader refuses: its own, then the driver's.
std::string refused(const std::string& reason, const std::string& file) {
  return "ERROR: " + reason + " of file " + file + "\nERROR: Could not read file " + file + "\n";
}

struct BrokenOrbit {
  const char* file;  // under tests/fixtures/broken/
  std::string out;
  std::string err;
  int status;
};
void PrintTo(const BrokenOrbit& c, std::ostream* os) { *os << c.file; }

class BrokenOrbits : public ::testing::TestWithParam<BrokenOrbit> {};

TEST_P(BrokenOrbits, EndAsAUserMustSee) {
  const BrokenOrbit& c = GetParam();
  TempDir dir;
  std::filesystem::copy_file(fixture_path(std::string("broken/") + c.file), dir.path() / c.file);
  cdl_to_netcdf4(read_fixture("product/product.cdl"), dir.path() / "product.nc");
  const ToolRun run = run_quelmar({"-posvek", c.file, "-netcdf", "product.nc"}, dir.path());
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BrokenOrbits,
    ::testing::Values(
        // Sixteen records at 10 s along the product tests' straight line.
        BrokenOrbit{"orbit.pos", kCleanReport, "", 0},

        // Accepted, and read exactly as the clean file.
        BrokenOrbit{"orbit_crlf.pos", kCleanReport, "", 0},      // written on Windows
        BrokenOrbit{"orbit_cr_only.pos", kCleanReport, "", 0},   // old Mac line ends: a lone CR ends a line
        BrokenOrbit{"orbit_utf8_bom.pos", kCleanReport, "", 0},  // the mark sticks to field 1, which is ignored
        // Cut inside the last number of the last record, "50" left of
        // "500.000000": what is left is still a number, and no reader can
        // tell. The product's epochs do not reach that record.
        BrokenOrbit{"orbit_truncated_in_number.pos", kCleanReport, "", 0},


        // Positions of 7.6e160 km, finite, but their squares overflow: no
        // epoch can be converted to geodetic coordinates, none is compared.
        BrokenOrbit{"orbit_huge_positions.pos",
                    "*** SUCCESS reading pos-vek file. 16 records\n" +
                        per_epoch("WARNING: Error interpolating orbit at tai = ") + kNoRms,
                    repeated("ERROR: xyz2gd - Error with bounds of height\ninterporb: Error converting to llh\n", 6) +
                        "WARNING: No epoch was compared: product epochs 6, before the orbit 0, after the orbit 0, "
                        "orbit gap 0, interpolation failed 6, altitude missing 0; product TAI 516715231.5 = "
                        "2016-05-16T11:59:55Z to TAI 516715320.5 = 2016-05-16T12:01:24Z, orbit TAI 516715219.0 = "
                        "2016-05-16T11:59:43Z to TAI 516715369.0 = 2016-05-16T12:02:13Z\n",
                    3},

        // Refused at the line that is not a record.
        BrokenOrbit{"orbit_header.pos", "", refused("Invalid record at line 1", "orbit_header.pos"), 1},
        BrokenOrbit{"orbit_html.pos", "", refused("Invalid record at line 1", "orbit_html.pos"), 1},  // a failed download
        BrokenOrbit{"orbit_truncated_mid_line.pos", "",
                    refused("Invalid record at line 16", "orbit_truncated_mid_line.pos"), 1},  // five fields left
        BrokenOrbit{"orbit_nul_block.pos", "", refused("Invalid record at line 11", "orbit_nul_block.pos"), 1},
        BrokenOrbit{"orbit_nul_in_field.pos", "", refused("Invalid record at line 5", "orbit_nul_in_field.pos"), 1},
        BrokenOrbit{"orbit_fortran_exponent.pos", "",
                    refused("Invalid record at line 1", "orbit_fortran_exponent.pos"), 1},  // 0.7628137000D+04
        BrokenOrbit{"orbit_comma.pos", "", refused("Invalid record at line 1", "orbit_comma.pos"), 1},
        BrokenOrbit{"orbit_garbage.bin", "", refused("Invalid record at line 1", "orbit_garbage.bin"), 1},

        // Two days concatenated: the second repeats the first's last epoch,
        // or comes first.
        BrokenOrbit{"orbit_day_boundary.pos", "",
                    refused("Epochs must increase strictly at line 10", "orbit_day_boundary.pos"), 1},
        BrokenOrbit{"orbit_out_of_order.pos", "",
                    refused("Epochs must increase strictly at line 9", "orbit_out_of_order.pos"), 1}),
    [](const ::testing::TestParamInfo<BrokenOrbit>& info) {
      std::string name = info.param.file;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace
}  // namespace quelmar_test
