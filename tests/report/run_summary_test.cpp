// The run summary: its statistics, its JSON form, and its figures end to end
// against a report worked out by hand.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "product_inputs.hpp"
#include "report/run_summary.hpp"
#include "report/summary_json.hpp"
#include "run_tool.hpp"
#include "version.hpp"

namespace quelmar_test {
namespace {

// {"value": null, "standard_error": null} named `name`, at `indent`, with
// the comma of a member that is not the last.
std::string null_estimate(const std::string& indent, const std::string& name, bool last = false) {
  return indent + "\"" + name + "\": {\n" + indent + "  \"value\": null,\n" + indent +
         "  \"standard_error\": null\n" + indent + (last ? "}\n" : "},\n");
}

// A radial fit's harmonic `name` of no epoch.
std::string null_harmonic(const std::string& name) {
  return "      \"" + name + "\": {\n" + null_estimate("        ", "amplitude_mm") +
         null_estimate("        ", "phase_deg", true) + "      },\n";
}

// The summary's closing "estimates" and "signatures" objects when no epoch gave any.
const std::string kNoEstimates =
            "  \"estimates\": {\n"
            "    \"radial_bias_mm\": {\n"
            "      \"value\": null,\n"
            "      \"standard_error\": null,\n"
            "      \"epochs\": 0\n"
            "    },\n"
            "    \"time_tag_bias_us\": {\n"
            "      \"value\": null,\n"
            "      \"standard_error\": null,\n"
            "      \"epochs\": 0\n"
            "    },\n"
            "    \"along_track_mm\": {\n"
            "      \"mean\": null,\n"
            "      \"standard_deviation\": null,\n"
            "      \"epochs\": 0\n"
            "    },\n"
            "    \"cross_track_mm\": {\n"
            "      \"mean\": null,\n"
            "      \"standard_deviation\": null,\n"
            "      \"epochs\": 0\n"
            "    },\n"
            "    \"along_track_residual_mm\": {\n"
            "      \"mean\": null,\n"
            "      \"standard_deviation\": null,\n"
            "      \"epochs\": 0\n"
            "    }\n"
            "  },\n"
            "  \"signatures\": {\n"
            "    \"frame\": \"earth_fixed\",\n"
            "    \"radial_fit\": {\n"
            "      \"epochs\": 0,\n" +
    null_estimate("      ", "bias_mm") + null_harmonic("once_per_revolution") + null_harmonic("twice_per_revolution") +
    null_estimate("      ", "time_offset_us", true) +
            "    },\n"
            "    \"radial_fit_by_day\": [],\n"
            "    \"helmert\": {\n"
            "      \"parameters\": 3,\n"
            "      \"epochs\": 0,\n"
            "      \"translation_mm\": {\n" +
    null_estimate("        ", "x") + null_estimate("        ", "y") + null_estimate("        ", "z", true) +
            "      },\n"
            "      \"scale_ppb\": null,\n"
            "      \"rotation_mas\": null\n"
            "    }\n"
            "  }\n"
            "}\n";

using nlohmann::json;

TEST(DifferenceStatistics, SmallExactCase) {
  // d = 1, 3, -2, 3, -2 m: mean 0.6, mean square 27/5, variance 27/5 - 0.36 = 5.04.
  DifferenceStatistics s;
  const double d[] = {1.0, 3.0, -2.0, 3.0, -2.0};
  for (int i = 0; i < 5; ++i) s.add(d[i], 100.0 + i);
  EXPECT_EQ(s.count(), 5.0);
  EXPECT_DOUBLE_EQ(s.mean(), 0.6);
  EXPECT_DOUBLE_EQ(s.standard_deviation(), std::sqrt(5.04));
  // Each extreme keeps the epoch where it was first reached.
  EXPECT_EQ(s.minimum(), -2.0);
  EXPECT_EQ(s.minimum_ttai(), 102.0);
  EXPECT_EQ(s.maximum(), 3.0);
  EXPECT_EQ(s.maximum_ttai(), 101.0);
  EXPECT_EQ(s.first_ttai(), 100.0);
  EXPECT_EQ(s.last_ttai(), 104.0);

  DifferenceStatistics one;
  one.add(-0.25, 7.0);
  EXPECT_EQ(one.mean(), -0.25);
  EXPECT_EQ(one.standard_deviation(), 0.0);
  EXPECT_EQ(one.minimum_ttai(), 7.0);
  EXPECT_EQ(one.maximum_ttai(), 7.0);
}

// A day at 20 Hz of differences with a 5 cm bias and a 1 mm spread: where
// sum(d^2)/N - mean^2 is off by some 2e-10 relative, the running figures
// agree with a two-pass computation in long double to 1e-12.
TEST(DifferenceStatistics, BiasMuchLargerThanSpread) {
  constexpr int kEpochs = 1728000;
  std::mt19937_64 random(7);
  std::normal_distribution<double> noise(0.05, 0.001);
  std::vector<double> d(kEpochs);
  DifferenceStatistics s;
  for (int i = 0; i < kEpochs; ++i) {
    d[i] = noise(random);
    s.add(d[i], i);
  }
  long double sum = 0.0L;
  for (const double x : d) sum += x;
  const long double mean = sum / kEpochs;
  long double squares = 0.0L;
  for (const double x : d) squares += (x - mean) * (x - mean);
  const double sd = static_cast<double>(std::sqrt(squares / kEpochs));
  EXPECT_NEAR(s.mean(), static_cast<double>(mean), 1e-12 * 0.05);
  EXPECT_NEAR(s.standard_deviation(), sd, 1e-12 * sd);
}

// A summary whose every figure is distinct, so that no two can be swapped unnoticed.
RunSummary distinct_summary() {
  RunSummary r;
  r.semi_major_axis = 6378137.0;
  r.flattening = 0.0033528106647474805;
  r.ellipsoid_source = "mission default";
  r.ellipsoid_name = "wgs84";
  r.product_epochs = 20;
  r.signatures.emplace();
  r.product = {"dir/p.nc/standard_measurement.nc", "sentinel3", 20, "UTC", "Sentinel 3A", true};
  r.product_satellite = identity_of_mission("Sentinel 3A");
  r.orbit_satellite = identity_of_sp3_id("L74");
  // A key that recurs, apart: its values joined, at its first place.
  r.orbit = {"sp3", "precise", {{"agency", "CNES"}, {"comment", "one"}, {"orbit_type", "FIT"}, {"comment", "two"}}};
  r.counts = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  r.differences.add(0.004, 1000.5);
  r.differences.add(-0.002, 1001.5);
  r.differences.add(0.001, 1002.5);
  r.rms_mm = 2.6457513110645907;
  return r;
}

TEST(SummaryJson, WholeDocument) {
  const std::string version = kQuelmarVersion;
  EXPECT_EQ(summary_json(distinct_summary(), "day.pos.gz", "dir/p.nc"),
            "{\n"
            "  \"quelmar_version\": \"" + version + "\",\n"
            "  \"orbit_file\": \"day.pos.gz\",\n"
            "  \"product_file\": \"dir/p.nc\",\n"
            "  \"product\": {\n"
            "    \"measurement_file\": \"dir/p.nc/standard_measurement.nc\",\n"
            "    \"layout\": \"sentinel3\",\n"
            "    \"rate_hz\": 20,\n"
            "    \"time_scale\": \"UTC\",\n"
            "    \"mission\": \"Sentinel 3A\",\n"
            "    \"ssha\": true\n"
            "  },\n"
            "  \"orbit\": {\n"
            "    \"format\": \"sp3\",\n"
            "    \"class\": \"precise\",\n"
            "    \"provenance\": {\n"
            "      \"agency\": \"CNES\",\n"
            "      \"comment\": \"one\\ntwo\",\n"
            "      \"orbit_type\": \"FIT\"\n"
            "    }\n"
            "  },\n"
            "  \"satellite\": {\n"
            "    \"product\": {\n"
            "      \"named\": \"Sentinel 3A\",\n"
            "      \"satellite\": \"Sentinel-3A\"\n"
            "    },\n"
            "    \"orbit\": {\n"
            "      \"named\": \"L74\",\n"
            "      \"satellite\": \"Sentinel-3A\"\n"
            "    },\n"
            "    \"matched\": true\n"
            "  },\n"
            "  \"ellipsoid\": {\n"
            "    \"semi_major_axis_m\": 6378137.0,\n"
            "    \"flattening\": 0.0033528106647474805,\n"
            "    \"source\": \"mission default\",\n"
            "    \"name\": \"wgs84\"\n"
            "  },\n"
            "  \"epochs\": {\n"
            "    \"product\": 20,\n"
            "    \"compared\": 3,\n"
            "    \"skipped\": {\n"
            "      \"before_orbit\": 1,\n"
            "      \"after_orbit\": 2,\n"
            "      \"orbit_gap\": 3,\n"
            "      \"interpolation_failed\": 4,\n"
            "      \"altitude_missing\": 5\n"
            "    }\n"
            "  },\n"
            "  \"warnings\": {\n"
            "    \"latitude\": 6,\n"
            "    \"longitude\": 7,\n"
            "    \"altitude\": 8\n"
            "  },\n"
            "  \"ssha_fills\": 9,\n"
            "  \"altitude_difference_mm\": {\n"
            "    \"mean\": 1.0,\n"
            "    \"standard_deviation\": 2.4494897427831783,\n"  // sqrt(6), from metres
            "    \"rms\": 2.6457513110645907,\n"
            "    \"minimum\": -2.0,\n"
            "    \"minimum_ttai\": 1001.5,\n"
            "    \"maximum\": 4.0,\n"
            "    \"maximum_ttai\": 1000.5\n"
            "  },\n"
            "  \"compared_ttai\": {\n"
            "    \"first\": 1000.5,\n"
            "    \"last\": 1002.5\n"
            "  },\n"
            + kNoEstimates);
}

TEST(SummaryJson, UndefinedFiguresAreNull) {
  RunSummary none;
  none.semi_major_axis = 6378137.0;
  none.product_epochs = 2;
  none.counts.before_orbit = 2;
  const json j = json::parse(summary_json(none, "o", "p"));
  EXPECT_EQ(j["epochs"]["compared"], 0);
  for (const char* key : {"mean", "standard_deviation", "rms", "minimum", "minimum_ttai", "maximum", "maximum_ttai"}) {
    EXPECT_TRUE(j["altitude_difference_mm"][key].is_null()) << key;
  }
  EXPECT_TRUE(j["compared_ttai"]["first"].is_null());
  EXPECT_TRUE(j["compared_ttai"]["last"].is_null());

  // A non-finite difference has no JSON number either.
  RunSummary odd = distinct_summary();
  odd.differences.add(NAN, 1003.5);
  EXPECT_TRUE(json::parse(summary_json(odd, "o", "p"))["altitude_difference_mm"]["mean"].is_null());
}

TEST(SummaryJson, PathsAreEscapedAndKeptValid) {
  const json j = json::parse(summary_json(RunSummary{}, "a \"quoted\"\\path\n", "bad \xff byte"));
  EXPECT_EQ(j["orbit_file"], "a \"quoted\"\\path\n");
  EXPECT_EQ(j["product_file"], "bad \xEF\xBF\xBD byte");  // U+FFFD
}

// The summary end to end. The report below is the tool's; by hand from its
// rows: compared differences (mm) -3.128, 1.152, -2, -4.688, 2.506, 1500,
// -0.756, rounded to the printed micrometre; one epoch skipped for each
// reason; one warning of each kind; one ssha fill.
TEST(RunSummaryEndToEnd, FiguresMatchTheReport) {
  std::vector<int> orbit;  // records 0 ... 29 but 17 and 18: a hole from s = 160 to 190
  for (int k = 0; k < 30; ++k) {
    if (k != 17 && k != 18) orbit.push_back(k);
  }
  const std::string cdl = product_with({
      {"516715000", 0, 0, 0, 0},                                  // before the orbit
      {"516715231.5", -1415128, 358029111, -431691316, 123},      // the base product's epochs 0, 1
      {"516715246.25", -858945, 358804029, -474852253, -45},
      {"516715269", 6, 0, -499999980, kFill},                     // -2 mm, latitude warning, ssha fill
      {"516715282.75", 519240, 722906, -490812662, 67},           // base epoch 3: the minimum
      {"516715394", 0, 0, 0, 0},                                  // in the orbit's hole
      {"NaN", 0, 0, 0, 0},                                        // cannot be interpolated
      {"516715269", 0, 0, kFill, 0},                              // no product altitude
      {"516715307", 1433965, 1997146, -429858510, -201},          // base epoch 4
      {"516715269", 0, 359999994, -500015000, 0},                 // +1.5 m: longitude and altitude warnings
      {"516715320.5", 1942067, 2705742, -371218056, 12},          // base epoch 5: the last compared
      {"516715700", 0, 0, 0, 0},                                  // after the orbit
  });
  TempDir dir;
  dir.write("orbit.pos", straight_orbit(orbit));
  cdl_to_netcdf4(cdl, dir.path() / "product.nc");
  const ToolRun plain = run_quelmar({"-posvek", "orbit.pos", "-netcdf", "product.nc"}, dir.path());
  const ToolRun run =
      run_quelmar({"-posvek", "orbit.pos", "-netcdf", "product.nc", "-summary", "run.json"}, dir.path());

  EXPECT_EQ(run.out,
            "*** SUCCESS reading pos-vek file. 28 records\n"
            "WARNING: netCDF file time is before first time on orbit file: ttai = 516715000.000000\n"
            "     1    516715231.500000     -1.415128    358.029111      1256830.868     -1.415128    358.029111      1256830.865     -0.003128      0.123000      0.119872\n"
            "     2    516715246.250000     -0.858945    358.804029      1252514.775     -0.858945    358.804029      1252514.776      0.001152     -0.045000     -0.043848\n"
            "WARNING: Latitude from interpolated orbit and on product different by more than 5e-6 deg at ttai = 516715269.000000\n"
            "     3    516715269.000000      0.000006      0.000000      1250000.002      0.000000      0.000000      1250000.000     -0.002000  9999999999.000000  9999999999.000000\n"
            "     4    516715282.750000      0.519240      0.722906      1250918.734      0.519240      0.722906      1250918.729     -0.004688      0.067000      0.062312\n"
            "WARNING: Orbit gap at ttai = 516715394.000000\n"
            "WARNING: Error interpolating orbit at tai = nan\n"
            "WARNING: Altitude missing on product at ttai = 516715269.000000\n"
            "     8    516715307.000000      1.433965      1.997146      1257014.149      1.433965      1.997146      1257014.152      0.002506     -0.201000     -0.198494\n"
            "WARNING: Longitude from interpolated orbit and on product different by more than 5e-6 deg at ttai = 516715269.000000\n"
            "WARNING: Altitude from interpolated orbit and on product different by more than 1 m at ttai = 516715269.000000\n"
            "     9    516715269.000000      0.000000    359.999994      1249998.500      0.000000      0.000000      1250000.000      1.500000      0.000000      1.500000\n"
            "    10    516715320.500000      1.942067      2.705742      1262878.194      1.942067      2.705742      1262878.194     -0.000756      0.012000      0.011244\n"
            "WARNING: netCDF file time is after last time on orbit file: ttai = 516715700.000000\n"
            "*** SUCCESS interpolating netCDF file. RMS of orbit difference = 566.952246 mm!\n");
  EXPECT_EQ(run.err, "interporb: Error interpolating orbit: t = nan\n");
  EXPECT_EQ(run.status, 0);
  // The summary changes nothing the run prints.
  EXPECT_EQ(plain.out, run.out);
  EXPECT_EQ(plain.err, run.err);
  EXPECT_EQ(plain.status, run.status);

  // By hand, two passes over the rounded differences.
  const std::vector<double> d = {-3.128, 1.152, -2.0, -4.688, 2.506, 1500.0, -0.756};
  double sum = 0.0;
  double sum_squares = 0.0;
  for (const double x : d) {
    sum += x;
    sum_squares += x * x;
  }
  const double mean = sum / 7.0;  // 213.298 mm
  double deviations = 0.0;
  for (const double x : d) deviations += (x - mean) * (x - mean);
  const double sd = std::sqrt(deviations / 7.0);  // 525.2988 mm
  const double rms = std::sqrt(sum_squares / 7.0);  // 566.9522 mm; the report's unrounded 566.952246
  // Each difference is rounded to half a micrometre in the report.
  constexpr double kRounding = 5e-4;  // mm

  const json j = json::parse(read_file(dir.path() / "run.json"));
  EXPECT_EQ(j["quelmar_version"], kQuelmarVersion);
  EXPECT_EQ(j["orbit_file"], "orbit.pos");
  EXPECT_EQ(j["product_file"], "product.nc");
  EXPECT_EQ(j["ellipsoid"], json::parse(R"({"semi_major_axis_m": 6378137.0, "flattening": 0.0033528106647474805, "source": "attribute", "name": null})"));
  EXPECT_EQ(j["epochs"], json::parse(R"({"product": 12, "compared": 7, "skipped": {"before_orbit": 1,
      "after_orbit": 1, "orbit_gap": 1, "interpolation_failed": 1, "altitude_missing": 1}})"));
  EXPECT_EQ(j["warnings"], json::parse(R"({"latitude": 1, "longitude": 1, "altitude": 1})"));
  EXPECT_EQ(j["ssha_fills"], 1);
  const json& a = j["altitude_difference_mm"];
  EXPECT_NEAR(a["mean"].get<double>(), mean, kRounding);
  EXPECT_NEAR(a["standard_deviation"].get<double>(), sd, kRounding);
  EXPECT_NEAR(a["rms"].get<double>(), rms, kRounding);
  // The RMS is the very figure of the report's final line.
  char printed[64];
  std::snprintf(printed, sizeof printed, "%f", a["rms"].get<double>());
  EXPECT_EQ(std::string(printed), "566.952246");
  EXPECT_NEAR(a["minimum"].get<double>(), -4.688, kRounding);
  EXPECT_EQ(a["minimum_ttai"], 516715282.75);
  EXPECT_NEAR(a["maximum"].get<double>(), 1500.0, kRounding);
  EXPECT_EQ(a["maximum_ttai"], 516715269.0);
  EXPECT_EQ(j["compared_ttai"], json::parse(R"({"first": 516715231.5, "last": 516715320.5})"));
}

TEST(RunSummaryEndToEnd, NothingComparedWholeDocument) {
  TempDir dir;
  dir.write("orbit.pos", straight_orbit(first_records(12)));
  cdl_to_netcdf4(product_with({{"516715000", 0, 0, 0, 0}}), dir.path() / "product.nc");
  const ToolRun run =
      run_quelmar({"-posvek", "orbit.pos", "-netcdf", "product.nc", "-summary", "run.json"}, dir.path());
  EXPECT_EQ(run.out,
            "*** SUCCESS reading pos-vek file. 12 records\n"
            "WARNING: netCDF file time is before first time on orbit file: ttai = 516715000.000000\n"
            "*** SUCCESS interpolating netCDF file. RMS of orbit difference = 0.000000 mm!\n");
  EXPECT_EQ(run.err,
            "WARNING: No epoch was compared: product epochs 1, before the orbit 1, after the orbit 0, orbit gap 0, "
            "interpolation failed 0, altitude missing 0; product TAI 516715000.0 = 2016-05-16T11:56:04Z to TAI "
            "516715000.0 = 2016-05-16T11:56:04Z, orbit TAI 516715219.0 = 2016-05-16T11:59:43Z to TAI 516715329.0 = "
            "2016-05-16T12:01:33Z\n");
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(read_file(dir.path() / "run.json"),
            "{\n"
            "  \"quelmar_version\": \"" + std::string(kQuelmarVersion) + "\",\n"
            "  \"orbit_file\": \"orbit.pos\",\n"
            "  \"product_file\": \"product.nc\",\n"
            "  \"product\": {\n"
            "    \"measurement_file\": \"product.nc\",\n"
            "    \"layout\": \"grouped\",\n"
            "    \"rate_hz\": 1,\n"
            "    \"time_scale\": \"TAI\",\n"
            "    \"mission\": null,\n"
            "    \"ssha\": true\n"
            "  },\n"
            "  \"orbit\": {\n"
            "    \"format\": \"posvek\",\n"
            "    \"class\": \"precise\",\n"
            "    \"provenance\": {}\n"
            "  },\n"
            "  \"satellite\": {\n"
            "    \"product\": {\n"
            "      \"named\": null,\n"
            "      \"satellite\": null\n"
            "    },\n"
            "    \"orbit\": {\n"
            "      \"named\": null,\n"
            "      \"satellite\": null\n"
            "    },\n"
            "    \"matched\": null\n"
            "  },\n"
            "  \"ellipsoid\": {\n"
            "    \"semi_major_axis_m\": 6378137.0,\n"
            "    \"flattening\": 0.0033528106647474805,\n"
            "    \"source\": \"attribute\",\n"
            "    \"name\": null\n"
            "  },\n"
            "  \"epochs\": {\n"
            "    \"product\": 1,\n"
            "    \"compared\": 0,\n"
            "    \"skipped\": {\n"
            "      \"before_orbit\": 1,\n"
            "      \"after_orbit\": 0,\n"
            "      \"orbit_gap\": 0,\n"
            "      \"interpolation_failed\": 0,\n"
            "      \"altitude_missing\": 0\n"
            "    }\n"
            "  },\n"
            "  \"warnings\": {\n"
            "    \"latitude\": 0,\n"
            "    \"longitude\": 0,\n"
            "    \"altitude\": 0\n"
            "  },\n"
            "  \"ssha_fills\": 0,\n"
            "  \"altitude_difference_mm\": {\n"
            "    \"mean\": null,\n"
            "    \"standard_deviation\": null,\n"
            "    \"rms\": null,\n"
            "    \"minimum\": null,\n"
            "    \"minimum_ttai\": null,\n"
            "    \"maximum\": null,\n"
            "    \"maximum_ttai\": null\n"
            "  },\n"
            "  \"compared_ttai\": {\n"
            "    \"first\": null,\n"
            "    \"last\": null\n"
            "  },\n"
            + kNoEstimates);
}

// The summary is written after the report; when it cannot be, the run fails
// though the report is complete.
TEST(RunSummaryEndToEnd, UnwritableSummaryFailsAfterTheReport) {
  TempDir dir;
  dir.write("orbit.pos", straight_orbit(first_records(12)));
  cdl_to_netcdf4(base_product(), dir.path() / "product.nc");
  const ToolRun plain = run_quelmar({"-posvek", "orbit.pos", "-netcdf", "product.nc"}, dir.path());
  const ToolRun run =
      run_quelmar({"-posvek", "orbit.pos", "-netcdf", "product.nc", "-summary", "/dev/full"}, dir.path());
  EXPECT_EQ(run.out, plain.out);
  EXPECT_EQ(run.err, "ERROR: Could not write summary file /dev/full\n");
  EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace quelmar_test
