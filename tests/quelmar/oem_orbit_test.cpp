// The -oem option as a user meets it, end to end: with the other orbit
// options and -sat, on a message of several objects, and on the real ISS
// ephemeris, whose inertial frame the run refuses without the Earth's
// orientation. That an OEM gives the report of the same orbit as SP3 is
// oem_orbit_test.py's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_tool.hpp"

namespace quelmar_test {
namespace {

TEST(OemOrbit, OptionsAsAUserMeetsThem) {
  TempDir dir;
  dir.write("orbit.pos", "2016-05-16 00:00:00 516672000 0.000000 7628.137 0 0\n");
  std::filesystem::copy_file(fixture_path("oem/two_objects.xml"), dir.path() / "objects.xml");
  std::filesystem::copy_file(fixture_path("oem/iss_cut.txt"), dir.path() / "iss.oem");
  std::filesystem::copy_file(fixture_path("eof/s1a_poeorb_orbit_change.EOF"), dir.path() / "orbit.EOF");
  const std::string no_product = "ERROR: No such file or directory\nERROR: quelmar could not process product.nc\n";
  const std::string objects = "JASON-3 (2016-002A) and SENTINEL-6A (2020-086A)";
  // Each: the arguments, then standard output, standard error and exit status.
  const std::vector<ExpectedRun> runs = {
      {{"-posvek", "orbit.pos", "-oem", "objects.xml", "-netcdf", "product.nc"}, "",
       "ERROR: Give the orbit either with -posvek or with -oem, not both\n", 1},
      {{"-oem", "objects.xml", "-netcdf", "product.nc", "-sat", "SENTINEL-6A"},
       "*** SUCCESS reading OEM file. 4 records\n", no_product, 2},
      {{"-oem", "objects.xml", "-netcdf", "product.nc", "-sat", "2016-002A"},
       "*** SUCCESS reading OEM file. 10 records\n", no_product, 2},
      {{"-oem", "objects.xml", "-netcdf", "product.nc"}, "",
       "ERROR: File objects.xml holds the orbits of 2 objects, " + objects +
           ": choose one with -sat OBJECT_NAME or -sat OBJECT_ID\nERROR: Could not read file objects.xml\n",
       1},
      // -sat is still refused with an EOF file, in the words it always had.
      {{"-eof", "orbit.EOF", "-netcdf", "product.nc", "-sat", "L27"}, "",
       "ERROR: -sat chooses the satellite of an -sp3 orbit file; an EOF file holds one\n", 1},
      // An inertial frame needs the Earth's orientation.
      {{"-oem", "iss.oem", "-netcdf", "product.nc"}, "*** SUCCESS reading OEM file. 12 records\n",
       "ERROR: The orbit file iss.oem gives its positions in the inertial frame EME2000: give the Earth's orientation "
       "with -eop FILE (an IERS EOP 14 or 20 C04 series, or a finals2000A file)\n",
       1},
      // Each of the other orbit files given with the other's option is sent to its own.
      {{"-sp3", "objects.xml", "-netcdf", "product.nc"}, "",
       "ERROR: Not an SP3 file (the first line does not begin with #c or #d, and P or V) at line 1 of file "
       "objects.xml\nERROR: Could not read file objects.xml\n"
       "HINT: objects.xml is a CCSDS orbit ephemeris message (OEM): give it with -oem, not -sp3\n",
       1},
      {{"-oem", "orbit.EOF", "-netcdf", "product.nc"}, "",
       "ERROR: Not a CCSDS OEM file (the root element is <Earth_Explorer_File>, not <oem> or <ndm>) at line 2 of "
       "file orbit.EOF\nERROR: Could not read file orbit.EOF\n"
       "HINT: orbit.EOF is an Earth Explorer orbit file (EOF): give it with -eof, not -oem\n",
       1},
      // Given as the product, an OEM is sent to its option.
      {{"-posvek", "orbit.pos", "-netcdf", "iss.oem"}, "*** SUCCESS reading pos-vek file. 1 records\n",
       "ERROR: NetCDF: Unknown file format\nERROR: quelmar could not process iss.oem\n"
       "HINT: iss.oem is a CCSDS orbit ephemeris message (OEM), not a product: give it with -oem, and the product "
       "with -netcdf\n",
       2},
  };
  expect_runs(runs, dir.path());
}

TEST(OemOrbit, DescribedWithItsObjectsAndSpan) {
  TempDir dir;
  std::filesystem::copy_file(fixture_path("oem/two_objects.xml"), dir.path() / "objects.xml");
  std::filesystem::copy_file(fixture_path("oem/manoeuvre_itrf.oem"), dir.path() / "manoeuvre.oem");
  const ToolRun run = run_quelmar({"--describe", "objects.xml", "manoeuvre.oem"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // Of several objects, the first one's span; 2024-03-01 00:00:00 GPS is
  // 762566419 s TAI; 00:01:00 UTC is 762566497 s.
  EXPECT_EQ(run.out,
            "{\"path\":\"objects.xml\",\"kind\":\"orbit\",\"format\":\"oem\",\"satellites\":[\"JASON-3\",\"SENTINEL-6A\"],"
            "\"satellite_names\":[\"Jason-3\",\"Sentinel-6A\"],\"orbit_class\":\"unknown\","
            "\"provenance\":{\"comment\":\"Two objects in one message\\nJason-3 in GPS time\","
            "\"creation_date\":\"2024-061T10:00:00Z\",\"originator\":\"QUELMAR TESTS\",\"object_name\":\"JASON-3\","
            "\"object_id\":\"2016-002A\",\"center_name\":\"EARTH\",\"ref_frame\":\"ITRF2020\",\"time_system\":\"GPS\"},"
            "\"records\":10,"
            "\"first_tai\":762566419.000000,\"last_tai\":762566899.000000}\n"
            "{\"path\":\"manoeuvre.oem\",\"kind\":\"orbit\",\"format\":\"oem\",\"satellites\":[\"SENTINEL-3A\"],"
            "\"satellite_names\":[\"Sentinel-3A\"],\"orbit_class\":\"unknown\","
            "\"provenance\":{\"comment\":\"Hand-made after the message's standard: a manoeuvre at 00:10 UTC ends the "
            "first segment\\nBefore the manoeuvre\\nAfter the manoeuvre, in TAI\",\"creation_date\":\"2024-061T10:00:00\","
            "\"originator\":\"QUELMAR TESTS\",\"message_id\":\"OEM-2024-0001\",\"object_name\":\"SENTINEL-3A\","
            "\"object_id\":\"2016-011A\",\"center_name\":\"EARTH\",\"ref_frame\":\"ITRF2014\",\"time_system\":\"UTC\\nTAI\"},"
            "\"records\":20,"
            "\"first_tai\":762566497.000000,\"last_tai\":762567637.000000}\n");
}

}  // namespace
}  // namespace quelmar_test
