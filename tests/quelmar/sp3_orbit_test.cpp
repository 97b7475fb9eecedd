// The SP3 orbit input end to end: one generated orbit given as pos_vek and as
// SP3 (TAI, GPS, UTC epochs; SP3-c and SP3-d; plain, gzip and compress) gives
// the same report byte for byte on a generated product, but for the line that
// names the orbit format; and the -sp3 and -sat options as a user meets them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "orbit_format_runs.hpp"
#include "run_tool.hpp"
#include "time/civil_date.hpp"

namespace quelmar_test {
namespace {

// One orbit record: whole GPS seconds since 2000-01-01 12:00:00 and the
// position in km as text with six decimals, the same text in both formats.
struct Record {
  std::int64_t gps;
  std::string x, y, z;
};

// The pos_vek text quelmar-samplegen wrote, its positions cut to the
// millimetre that SP3 holds.
std::vector<Record> millimetre_records(const std::string& posvek) {
  std::vector<Record> records;
  std::istringstream in(posvek);
  std::string date, time, fraction;
  std::int64_t gps;
  double x, y, z;
  char text[3][32];
  while (in >> date >> time >> gps >> fraction >> x >> y >> z) {
    std::snprintf(text[0], sizeof text[0], "%.6f", x);
    std::snprintf(text[1], sizeof text[1], "%.6f", y);
    std::snprintf(text[2], sizeof text[2], "%.6f", z);
    records.push_back({gps, text[0], text[1], text[2]});
  }
  return records;
}

std::string posvek_text(const std::vector<Record>& records) {
  std::string text;
  for (const Record& r : records)
    text += "2024-03-01 00:00:00 " + std::to_string(r.gps) + " 0.000000 " + r.x + " " + r.y + " " + r.z + "\n";
  return text;
}

// How the SP3 form of the orbit is written.
struct Sp3Form {
  const char* name;
  const char* system;            // time system letters
  std::int64_t system_minus_gps;  // s, in 2024: TAI 19, GPS 0, UTC -18
  char version;                  // 'c' or 'd'
  bool several_satellites;       // the orbit is L39 among others (then -sat L39)
  bool zero_gap;                 // the hole of the orbit as 0, 0, 0 positions rather than missing epochs
  const char* packer;            // "", "gzip" or "compress"
  // The positions in fields wider than the format's F14.6, as 0.1 mm
  // positions are written: F16.7, the text with a decimal 0 added.
  bool wide = false;
};

std::string sp3_text(const std::vector<Record>& records, const Sp3Form& f, std::int64_t step) {
  // With zero_gap, every epoch from the first to the last record is written.
  std::vector<const Record*> at_epoch;
  if (f.zero_gap) {
    std::size_t k = 0;
    for (std::int64_t t = records.front().gps; t <= records.back().gps; t += step)
      at_epoch.push_back(records[k].gps == t ? &records[k++] : nullptr);
  } else {
    for (const Record& r : records) at_epoch.push_back(&r);
  }
  const std::int64_t origin_from_1970 = days_from_civil(2000, 1, 1) * 86400 + 43200;
  auto calendar = [&](std::int64_t gps, const char* format) {
    const std::int64_t s = gps + f.system_minus_gps + origin_from_1970;
    const CivilDate d = civil_from_days(s / 86400);
    char text[80];
    std::snprintf(text, sizeof text, format, static_cast<int>(d.year), d.month, d.day, static_cast<int>(s % 86400 / 3600),
                  static_cast<int>(s % 3600 / 60), static_cast<double>(s % 60));
    return std::string(text);
  };
  char line[128];
  std::string text = calendar(records.front().gps, (std::string("#") + f.version + "P%4d %2d %2d %2d %2d %11.8f").c_str());
  std::snprintf(line, sizeof line, " %7zu ORBIT IGS14 FIT  TST\n", at_epoch.size());
  text += line;
  text += "## 2303 432000.00000000    10.00000000 60370 0.0000000000000\n";
  text += f.several_satellites ? "+    3   G01L39E05  0  0  0  0  0  0  0  0  0  0  0  0  0  0\n"
                               : "+    1   L39  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0\n";
  for (int i = 0; i < 4; ++i) text += "+          0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0\n";
  for (int i = 0; i < 5; ++i) text += "++         0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0\n";
  text += std::string("%c L  cc ") + f.system + " ccc cccc cccc cccc cccc ccccc ccccc ccccc ccccc\n";
  text += "%c cc cc ccc ccc cccc cccc cccc cccc ccccc ccccc ccccc ccccc\n";
  text += "%f  1.2500000  1.025000000  0.00000000000  0.000000000000000\n";
  text += "%f  0.0000000  0.000000000  0.00000000000  0.000000000000000\n";
  text += "%i    0    0    0    0      0      0      0      0         0\n";
  text += "%i    0    0    0    0      0      0      0      0         0\n";
  for (int i = 0; i < (f.version == 'd' ? 9 : 4); ++i) text += "/* generated from a pos_vek orbit\n";
  std::int64_t gps = records.front().gps;
  for (const Record* r : at_epoch) {
    if (r != nullptr) gps = r->gps;
    text += calendar(gps, "*  %4d %2d %2d %2d %2d %11.8f\n");
    if (f.several_satellites) text += "PG01  -7000.000000      0.000000      0.000000 999999.999999\n";
    if (r != nullptr && f.wide) {
      std::snprintf(line, sizeof line, "PL39%16s%16s%16s%14.6f\n", (r->x + "0").c_str(), (r->y + "0").c_str(),
                    (r->z + "0").c_str(), 12.5);
    } else if (r != nullptr) {
      std::snprintf(line, sizeof line, "PL39%14s%14s%14s%14.6f\n", r->x.c_str(), r->y.c_str(), r->z.c_str(), 12.5);
    } else {
      std::snprintf(line, sizeof line, "PL39%14.6f%14.6f%14.6f%14.6f\n", 0.0, 0.0, 0.0, 999999.999999);
    }
    text += line;
    text += "VL39  70000.000000      0.000000      0.000000 999999.999999\n";
    if (f.several_satellites) text += "PE05      0.000000   7000.000000      0.000000 999999.999999\n";
    gps += step;
  }
  return text + "EOF\n";
}

TEST(Sp3Orbit, SameReportAsThePosvekFileInEveryForm) {
#ifndef QUELMAR_SAMPLEGEN
  GTEST_SKIP() << "quelmar-samplegen is not built";
#else
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(generate_orbit_with_hole(QUELMAR_SAMPLEGEN, dir, "generated.pos"));
  const std::vector<Record> records = millimetre_records(read_file(dir.path() / "generated.pos"));
  ASSERT_EQ(records.size(), 721u - 30u);
  dir.write("orbit.pos", posvek_text(records));
  std::string report;
  ASSERT_NO_FATAL_FAILURE(posvek_report(dir, &report));

  for (const Sp3Form& f : {
           Sp3Form{"tai", "TAI", 19, 'c', false, false, ""},
           Sp3Form{"gps", "GPS", 0, 'c', false, true, ""},
           Sp3Form{"utc", "UTC", -18, 'c', false, false, ""},
           Sp3Form{"gal_sp3d", "GAL", 0, 'd', true, true, ""},
           Sp3Form{"tai_gzip", "TAI", 19, 'c', false, false, "gzip"},
           Sp3Form{"utc_compress", "UTC", -18, 'd', true, true, "compress"},
           Sp3Form{"tai_wide", "TAI", 19, 'd', false, true, "", true},
           Sp3Form{"gps_wide_gzip", "GPS", 0, 'c', true, false, "gzip", true},
       }) {
    SCOPED_TRACE(f.name);
    const std::string name = std::string(f.name) + ".sp3";
    dir.write(name, sp3_text(records, f, 10));
    const std::vector<std::string> sat =
        f.several_satellites ? std::vector<std::string>{"-sat", "L39"} : std::vector<std::string>{};
    ASSERT_NO_FATAL_FAILURE(expect_posvek_results_in_format(dir, orbit_format_named("sp3"), name, f.packer, sat,
                                                            "*** SUCCESS reading SP3 file. 691 records\n", report));
  }
#endif
}

TEST(Sp3Orbit, OptionsAsAUserMeetsThem) {
  TempDir dir;
  dir.write("orbit.pos", "2016-05-16 00:00:00 516672000 0.000000 7628.137 0 0\n");
  std::filesystem::copy_file(fixture_path("sp3/ja2_tai_20min.sp3"), dir.path() / "orbit.sp3");
  const std::string both = "ERROR: Give the orbit either with -posvek or with -sp3, not both\n";
  const std::string sat_without_sp3 = "ERROR: -sat chooses the satellite of an -sp3 orbit file; a pos_vek file holds one\n";
  const std::string no_product = "ERROR: No such file or directory\nERROR: quelmar could not process product.nc\n";
  // Each: the arguments, then standard output, standard error and exit status.
  const std::vector<ExpectedRun> runs = {
      {{"-posvek", "orbit.pos", "-sp3", "orbit.sp3", "-netcdf", "product.nc"}, "", both, 1},
      {{"-sp3", "orbit.sp3", "-netcdf", "product.nc", "-posvek", "orbit.pos"}, "", both, 1},
      {{"-sp3", "orbit.sp3"}, "-netcdf option is required.\n", "", 1},
      {{"-netcdf", "product.nc", "-sat", "L27"}, "-posvek option is required.\n",
       "HINT: Give the orbit with -posvek FILE (pos_vek), -sp3 FILE (SP3), -eof FILE (Earth Explorer orbit file), "
       "-doris FILE (DORIS orbit file), -oem FILE (CCSDS orbit ephemeris message) or -cpf FILE (ILRS CPF "
       "prediction file); "
       "quelmar --help describes every option\n", 1},
      {{"-netcdf", "product.nc", "-sp3"}, "-posvek option is required.\n",
       "WARNING: Option -sp3 without a value ignored\n"
       "HINT: Give the orbit with -posvek FILE (pos_vek), -sp3 FILE (SP3), -eof FILE (Earth Explorer orbit file), "
       "-doris FILE (DORIS orbit file), -oem FILE (CCSDS orbit ephemeris message) or -cpf FILE (ILRS CPF "
       "prediction file); "
       "quelmar --help describes every option\n", 1},  // -sp3 without its value
      {{"-posvek", "orbit.pos", "-netcdf", "product.nc", "-sat", "L27"}, "", sat_without_sp3, 1},
      {{"-sp3", "orbit.sp3", "-netcdf", "product.nc"}, "*** SUCCESS reading SP3 file. 20 records\n", no_product, 2},
      {{"-sat", "L27", "-sp3", "orbit.sp3", "-netcdf", "product.nc"}, "*** SUCCESS reading SP3 file. 20 records\n",
       no_product, 2},
      {{"-sp3", "orbit.sp3", "-netcdf", "product.nc", "-sat", "L01", "-sat", "L27"},  // the later one wins
       "*** SUCCESS reading SP3 file. 20 records\n", no_product, 2},
  };
  expect_runs(runs, dir.path());
}

}  // namespace
}  // namespace quelmar_test
