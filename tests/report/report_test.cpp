// The comparison report, end to end: the real executable on small products
// and straight-line orbits, whole standard output, standard error and exit
// status compared.
//
// Expected rows come from the orbit's straight line: at the GPS epoch
// kFirstOrbitEpoch + s the satellite is at (7628137, 7000 (s - 50),
// 5000 (s - 50)) m, converted to WGS84 geodetic coordinates independently of
// this tool. At s = 50 (ttai 516715269) it is on the equator at longitude 0,
// 1250000 m above the ellipsoid, so the product's values there are chosen by
// hand: an altitude stored as -500000000 + 10 x means an altitude difference
// of -x mm.
//
// The interpolation's rounding moves heights by nanometres, which the RMS
// line's last digit (1e-9 m) shows; where it matters, the RMS lines below are
// the tool's, which agree with the independent values within 2e-6 mm. Pairs
// of epochs at the equator with differences of +2 and -2 mm cancel that
// rounding and give an RMS of exactly 2.000000 mm.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "product_inputs.hpp"
#include "run_tool.hpp"

namespace quelmar_test {
namespace {

const std::string kOrbitRead12 = "*** SUCCESS reading pos-vek file. 12 records\n";
const std::string kNoRms = "*** SUCCESS interpolating netCDF file. RMS of orbit difference = 0.000000 mm!\n";

// The line on standard error of a run that compared no epoch: the product's
// epochs, the skipped ones by reason, and `spans`: the first and last epoch
// of the product and of the orbit, in TAI and as UTC dates.
std::string nothing_compared(int product, int before, int after, int gap, int failed, int missing,
                             const std::string& spans) {
  return "WARNING: No epoch was compared: product epochs " + std::to_string(product) + ", before the orbit " +
         std::to_string(before) + ", after the orbit " + std::to_string(after) + ", orbit gap " + std::to_string(gap) +
         ", interpolation failed " + std::to_string(failed) + ", altitude missing " + std::to_string(missing) + "; " +
         spans + "\n";
}

// The span of the 12-record orbit (GPS 12:00:00 is 11:59:43 UTC in 2016).
const std::string kOrbit12Span = "orbit TAI 516715219.0 = 2016-05-16T11:59:43Z to TAI 516715329.0 = 2016-05-16T12:01:33Z";

// The epoch on the equator at longitude 0, and its stored altitudes for a
// difference (orbit minus product) of 0, +2 mm and -2 mm.
const std::string kEquator = "516715269";
constexpr int kAltitudeZero = -500000000;
constexpr int kAltitudePlus2mm = -500000020;
constexpr int kAltitudeMinus2mm = -499999980;

// The first four rows of the base product's report on the 12-record orbit.
// The row at the equator shows -0.000000: the interpolated height lies a
// rounding error below 1250000 m.
const std::string kFirstFourRows =
    "     0    516715231.500000     -1.415128    358.029111      1256830.868     -1.415128    358.029111      1256830.865     -0.003128      0.123000      0.119872\n"
    "     1    516715246.250000     -0.858945    358.804029      1252514.775     -0.858945    358.804029      1252514.776      0.001152     -0.045000     -0.043848\n"
    "     2    516715269.000000      0.000000      0.000000      1250000.000      0.000000      0.000000      1250000.000     -0.000000      0.000000     -0.000000\n"
    "     3    516715282.750000      0.519240      0.722906      1250918.734      0.519240      0.722906      1250918.729     -0.004688      0.067000      0.062312\n";

TEST(Report, NormalRunMatchesTheGoldenReport) {
  const ToolRun run = run_report(straight_orbit(first_records(12)), base_product());
  EXPECT_EQ(run.out,
            kOrbitRead12 + kFirstFourRows +
            "     4    516715307.000000      1.433965      1.997146      1257014.149      1.433965      1.997146      1257014.152      0.002506     -0.201000     -0.198494\n"
            "     5    516715320.500000      1.942067      2.705742      1262878.194      1.942067      2.705742      1262878.194     -0.000756      0.012000      0.011244\n"
            "*** SUCCESS interpolating netCDF file. RMS of orbit difference = 2.580022 mm!\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

struct ReportCase {
  const char* name;
  std::vector<int> orbit;                    // records of the straight-line orbit
  std::optional<std::vector<Epoch>> epochs;  // the base product's own when absent
  std::string out;
  std::string err;
  int status = 0;  // 3 when no epoch is compared
};
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class ReportCases : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportCases, WholeOutput) {
  const ReportCase& c = GetParam();
  const ToolRun run =
      run_report(straight_orbit(c.orbit), c.epochs ? product_with(*c.epochs) : base_product());
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.status, c.status);
}

// Records 0 ... 29 of the straight-line orbit with record 6 missing (a 20 s
// interval: twice the median, not a hole) and records 17 and 18 missing (a
// 30 s interval: a hole). Table indices: records 0-5 are 0-5, 7-16 are 6-15,
// 19-29 are 16-26; the hole lies between indices 15 and 16.
std::vector<int> orbit_with_hole() {
  std::vector<int> records;
  for (int k = 0; k < 30; ++k) {
    if (k != 6 && k != 17 && k != 18) records.push_back(k);
  }
  return records;
}

INSTANTIATE_TEST_SUITE_P(
    Product, ReportCases,
    ::testing::Values(
        ReportCase{"NoEpochs", first_records(12), std::vector<Epoch>{}, kOrbitRead12 + kNoRms,
                   nothing_compared(0, 0, 0, 0, 0, 0, "product no epochs, " + kOrbit12Span), 3},

        ReportCase{"AllEpochsBeforeTheOrbit",
                   first_records(12),
                   std::vector<Epoch>{{"516715218.5", 0, 0, 0, 0}, {"516715000", 0, 0, 0, 0}},
                   kOrbitRead12 +
                       "WARNING: netCDF file time is before first time on orbit file: ttai = 516715218.500000\n"
                       "WARNING: netCDF file time is before first time on orbit file: ttai = 516715000.000000\n" +
                       kNoRms,
                   nothing_compared(2, 2, 0, 0, 0, 0,
                                    "product TAI 516715218.5 = 2016-05-16T11:59:42Z to TAI 516715000.0 = "
                                    "2016-05-16T11:56:04Z, " + kOrbit12Span),
                   3},

        // Epochs equal to the first and last orbit epochs are compared; half a
        // second beyond them they are not. Skipped epochs keep their index.
        ReportCase{"EpochsAtTheOrbitBoundaries",
                   first_records(12),
                   std::vector<Epoch>{{"516715218.5", 0, 0, 0, 0},
                                      {"516715219", -1885665, 357372954, -378604766, 250},
                                      {"516715329", 2261386, 3151484, -325252197, -75},
                                      {"516715329.5", 0, 0, 0, 0}},
                   kOrbitRead12 +
                       "WARNING: netCDF file time is before first time on orbit file: ttai = 516715218.500000\n"
                       "     1    516715219.000000     -1.885665    357.372954      1262139.523     -1.885665    357.372954      1262139.522     -0.001248      0.250000      0.248752\n"
                       "     2    516715329.000000      2.261386      3.151484      1267474.780      2.261386      3.151484      1267474.782      0.002123     -0.075000     -0.072877\n"
                       "WARNING: netCDF file time is after last time on orbit file: ttai = 516715329.500000\n"
                       "*** SUCCESS interpolating netCDF file. RMS of orbit difference = 1.741147 mm!\n",
                   ""},

        ReportCase{"TwoMillimetresUpAndDown",
                   first_records(12),
                   std::vector<Epoch>{{kEquator, 0, 0, kAltitudePlus2mm, 100}, {kEquator, 0, 0, kAltitudeMinus2mm, 200}},
                   kOrbitRead12 +
                       "     0    516715269.000000      0.000000      0.000000      1249999.998      0.000000      0.000000      1250000.000      0.002000      0.100000      0.102000\n"
                       "     1    516715269.000000      0.000000      0.000000      1250000.002      0.000000      0.000000      1250000.000     -0.002000      0.200000      0.198000\n"
                       "*** SUCCESS interpolating netCDF file. RMS of orbit difference = 2.000000 mm!\n",
                   ""},

        // The epoch without ssha still counts: sqrt((2^2 + 2^2 + 0^2) / 3) mm.
        ReportCase{"SshaFillStillCountsInTheRms",
                   first_records(12),
                   std::vector<Epoch>{{kEquator, 0, 0, kAltitudePlus2mm, 100},
                                      {kEquator, 0, 0, kAltitudeMinus2mm, 200},
                                      {kEquator, 0, 0, kAltitudeZero, kFill}},
                   kOrbitRead12 +
                       "     0    516715269.000000      0.000000      0.000000      1249999.998      0.000000      0.000000      1250000.000      0.002000      0.100000      0.102000\n"
                       "     1    516715269.000000      0.000000      0.000000      1250000.002      0.000000      0.000000      1250000.000     -0.002000      0.200000      0.198000\n"
                       "     2    516715269.000000      0.000000      0.000000      1250000.000      0.000000      0.000000      1250000.000     -0.000000  9999999999.000000  9999999999.000000\n"
                       "*** SUCCESS interpolating netCDF file. RMS of orbit difference = 1.632993 mm!\n",
                   ""},

        // Latitude, longitude and altitude are checked independently, and a
        // warned epoch is still reported. Longitudes are compared the short
        // way round 0/360: 359.999996 is within 5e-6 deg of the orbit's 0,
        // 359.999994 is not.
        ReportCase{"IndependentChecks",
                   first_records(12),
                   std::vector<Epoch>{{kEquator, 6, 0, kAltitudeZero, 0},
                                      {kEquator, 0, 359999994, kAltitudeZero, 0},
                                      {kEquator, 0, 0, -500015000, 0},
                                      {kEquator, -6, 6, -499985000, 0},
                                      {kEquator, 4, 359999996, -500009000, 0}},
                   kOrbitRead12 +
                       "WARNING: Latitude from interpolated orbit and on product different by more than 5e-6 deg at ttai = 516715269.000000\n"
                       "     0    516715269.000000      0.000006      0.000000      1250000.000      0.000000      0.000000      1250000.000     -0.000000      0.000000     -0.000000\n"
                       "WARNING: Longitude from interpolated orbit and on product different by more than 5e-6 deg at ttai = 516715269.000000\n"
                       "     1    516715269.000000      0.000000    359.999994      1250000.000      0.000000      0.000000      1250000.000     -0.000000      0.000000     -0.000000\n"
                       "WARNING: Altitude from interpolated orbit and on product different by more than 1 m at ttai = 516715269.000000\n"
                       "     2    516715269.000000      0.000000      0.000000      1249998.500      0.000000      0.000000      1250000.000      1.500000      0.000000      1.500000\n"
                       "WARNING: Latitude from interpolated orbit and on product different by more than 5e-6 deg at ttai = 516715269.000000\n"
                       "WARNING: Longitude from interpolated orbit and on product different by more than 5e-6 deg at ttai = 516715269.000000\n"
                       "WARNING: Altitude from interpolated orbit and on product different by more than 1 m at ttai = 516715269.000000\n"
                       "     3    516715269.000000     -0.000006      0.000006      1250001.500      0.000000      0.000000      1250000.000     -1.500000      0.000000     -1.500000\n"
                       "     4    516715269.000000      0.000004    359.999996      1249999.100      0.000000      0.000000      1250000.000      0.900000      0.000000      0.900000\n"
                       "*** SUCCESS interpolating netCDF file. RMS of orbit difference = 1030.533842 mm!\n",
                   ""},

        // An orbit file without records: every epoch lies before it.
        ReportCase{"EmptyOrbit",
                   {},
                   std::nullopt,
                   "*** SUCCESS reading pos-vek file. 0 records\n"
                   "WARNING: netCDF file time is before first time on orbit file: ttai = 516715231.500000\n"
                   "WARNING: netCDF file time is before first time on orbit file: ttai = 516715246.250000\n"
                   "WARNING: netCDF file time is before first time on orbit file: ttai = 516715269.000000\n"
                   "WARNING: netCDF file time is before first time on orbit file: ttai = 516715282.750000\n"
                   "WARNING: netCDF file time is before first time on orbit file: ttai = 516715307.000000\n"
                   "WARNING: netCDF file time is before first time on orbit file: ttai = 516715320.500000\n" +
                       kNoRms,
                   nothing_compared(6, 6, 0, 0, 0, 0,
                                    "product TAI 516715231.5 = 2016-05-16T11:59:55Z to TAI 516715320.5 = "
                                    "2016-05-16T12:01:24Z, orbit no records"),
                   3},

        // A missing product altitude skips the epoch right after its
        // interpolation, with no other warning; the earlier skips come first.
        ReportCase{"AltitudeFill",
                   first_records(12),
                   std::vector<Epoch>{{kEquator, 99, 0, kFill, 0},
                                      {"516715209", 0, 0, kFill, 0},
                                      {"NaN", 0, 0, kFill, 0},
                                      {kEquator, 0, 0, kAltitudePlus2mm, 0},
                                      {kEquator, 0, 0, kAltitudeMinus2mm, 0}},
                   kOrbitRead12 +
                       "WARNING: Altitude missing on product at ttai = 516715269.000000\n"
                       "WARNING: netCDF file time is before first time on orbit file: ttai = 516715209.000000\n"
                       "WARNING: Error interpolating orbit at tai = nan\n"
                       "     3    516715269.000000      0.000000      0.000000      1249999.998      0.000000      0.000000      1250000.000      0.002000      0.000000      0.002000\n"
                       "     4    516715269.000000      0.000000      0.000000      1250000.002      0.000000      0.000000      1250000.000     -0.002000      0.000000     -0.002000\n"
                       "*** SUCCESS interpolating netCDF file. RMS of orbit difference = 2.000000 mm!\n",
                   "interporb: Error interpolating orbit: t = nan\n"},

        ReportCase{"NonFiniteEpochs",
                   first_records(12),
                   std::vector<Epoch>{{"NaN", 0, 0, kAltitudeZero, 0},
                                      {"Infinity", 0, 0, kAltitudeZero, 0},
                                      {"-Infinity", 0, 0, kAltitudeZero, 0},
                                      {kEquator, 0, 0, kAltitudePlus2mm, 0},
                                      {kEquator, 0, 0, kAltitudeMinus2mm, 0}},
                   kOrbitRead12 +
                       "WARNING: Error interpolating orbit at tai = nan\n"
                       "WARNING: netCDF file time is after last time on orbit file: ttai = inf\n"
                       "WARNING: netCDF file time is before first time on orbit file: ttai = -inf\n"
                       "     3    516715269.000000      0.000000      0.000000      1249999.998      0.000000      0.000000      1250000.000      0.002000      0.000000      0.002000\n"
                       "     4    516715269.000000      0.000000      0.000000      1250000.002      0.000000      0.000000      1250000.000     -0.002000      0.000000     -0.002000\n"
                       "*** SUCCESS interpolating netCDF file. RMS of orbit difference = 2.000000 mm!\n",
                   "interporb: Error interpolating orbit: t = nan\n"},

        // Nothing compared, for every reason in turn: standard error counts them.
        ReportCase{"NothingComparedForEveryReason",
                   orbit_with_hole(),
                   std::vector<Epoch>{{"516715209", 0, 0, kAltitudeZero, 0},
                                      {"516716000", 0, 0, kAltitudeZero, 0},
                                      {"516715394", 0, 0, kAltitudeZero, 0},
                                      {"NaN", 0, 0, kAltitudeZero, 0},
                                      {kEquator, 0, 0, kFill, 0},
                                      {"516716010", 0, 0, kAltitudeZero, 0}},
                   "*** SUCCESS reading pos-vek file. 27 records\n"
                   "WARNING: netCDF file time is before first time on orbit file: ttai = 516715209.000000\n"
                   "WARNING: netCDF file time is after last time on orbit file: ttai = 516716000.000000\n"
                   "WARNING: Orbit gap at ttai = 516715394.000000\n"
                   "WARNING: Error interpolating orbit at tai = nan\n"
                   "WARNING: Altitude missing on product at ttai = 516715269.000000\n"
                   "WARNING: netCDF file time is after last time on orbit file: ttai = 516716010.000000\n" +
                       kNoRms,
                   "interporb: Error interpolating orbit: t = nan\n" +
                       nothing_compared(6, 1, 2, 1, 1, 1,
                                        "product TAI 516715209.0 = 2016-05-16T11:59:33Z to TAI 516716010.0 = "
                                        "2016-05-16T12:12:54Z, orbit TAI 516715219.0 = 2016-05-16T11:59:43Z to TAI "
                                        "516715509.0 = 2016-05-16T12:04:33Z"),
                   3},

        // Seven records are too few for an 8-point interpolation anywhere.
        ReportCase{"OrbitOfSevenRecords",
                   first_records(7),
                   std::vector<Epoch>{{kEquator, 0, 0, kAltitudeZero, 0}},
                   "*** SUCCESS reading pos-vek file. 7 records\n"
                   "WARNING: Error interpolating orbit at tai = 516715269.000000\n" +
                       kNoRms,
                   "interporb: Error interpolating orbit: t = 516672050.000000\n" +
                       nothing_compared(1, 0, 0, 0, 1, 0,
                                        "product TAI 516715269.0 = 2016-05-16T12:00:33Z to TAI 516715269.0 = "
                                        "2016-05-16T12:00:33Z, orbit TAI 516715219.0 = 2016-05-16T11:59:43Z to TAI "
                                        "516715279.0 = 2016-05-16T12:00:43Z"),
                   3},

        // Epochs at s = 55 (in the 20 s interval), 125 (window indices 8-15),
        // 135 (window 9-16, across the hole), 175 (in the hole), 215 (window
        // 15-22) and 225 (window 16-23).
        ReportCase{"OrbitGap",
                   orbit_with_hole(),
                   std::vector<Epoch>{{"516715274", 188832, 262887, -498785078, 10},
                                      {"516715344", 2823492, 3937124, -227132473, 10},
                                      {"516715354", 0, 0, 0, 0},
                                      {"516715394", 0, 0, 0, 0},
                                      {"516715434", 0, 0, 0, 0},
                                      {"516715444", 6496922, 9123216, 973984543, 10}},
                   "*** SUCCESS reading pos-vek file. 27 records\n"
                   "     0    516715274.000000      0.188832      0.262887      1250121.492      0.188832      0.262887      1250121.491     -0.000986      0.010000      0.009014\n"
                   "     1    516715344.000000      2.823492      3.937124      1277286.753      2.823492      3.937124      1277286.752     -0.001006      0.010000      0.008994\n"
                   "WARNING: Orbit gap at ttai = 516715354.000000\n"
                   "WARNING: Orbit gap at ttai = 516715394.000000\n"
                   "WARNING: Orbit gap at ttai = 516715434.000000\n"
                   "     5    516715444.000000      6.496922      9.123216      1397398.454      6.496922      9.123216      1397398.453     -0.000991      0.010000      0.009009\n"
                   "*** SUCCESS interpolating netCDF file. RMS of orbit difference = 0.994598 mm!\n",
                   ""}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

// Each tolerance is sharp, in both longitude conventions: a difference just
// inside it gives no warning, one just outside gives one. Latitudes and
// longitudes are stored in units of 1e-8 deg, altitudes of 0.1 mm; every
// epoch is at the equator (orbit latitude and longitude 0, height
// 1250000 m) but the last, whose longitude is the orbit's 358.029111 deg
// stored as -1.970889 deg.
TEST(Report, TolerancesAreSharpInBothLongitudeConventions) {
  const std::string cdl =
      edited(product_with({{kEquator, 499, 0, kAltitudeZero, 0},             // latitude 4.99e-6 deg
                           {kEquator, 501, 0, kAltitudeZero, 0},             // 5.01e-6 deg
                           {kEquator, -501, 0, kAltitudeZero, 0},            // -5.01e-6 deg
                           {kEquator, 0, 499, kAltitudeZero, 0},             // longitude 4.99e-6 deg
                           {kEquator, 0, 501, kAltitudeZero, 0},             // 5.01e-6 deg
                           {kEquator, 0, -499, kAltitudeZero, 0},            // -4.99e-6 deg
                           {kEquator, 0, -501, kAltitudeZero, 0},            // -5.01e-6 deg
                           {kEquator, 0, 0, -500009999, 0},                  // altitude difference 0.9999 m
                           {kEquator, 0, 0, -500010001, 0},                  // 1.0001 m
                           {kEquator, 0, 0, -499990001, 0},                  // -0.9999 m
                           {kEquator, 0, 0, -499989999, 0},                  // -1.0001 m
                           {"516715231.5", -141512800, -197088900, -431691316, 123}}),
             {{"latitude:scale_factor = 1.e-06", "latitude:scale_factor = 1.e-08"},
              {"longitude:scale_factor = 1.e-06", "longitude:scale_factor = 1.e-08"}});
  const ToolRun run = run_report(straight_orbit(first_records(12)), cdl);
  const std::string kLatitude = "WARNING: Latitude from interpolated orbit and on product different by more than 5e-6 deg at ttai = 516715269.000000\n";
  const std::string kLongitude = "WARNING: Longitude from interpolated orbit and on product different by more than 5e-6 deg at ttai = 516715269.000000\n";
  const std::string kAltitude = "WARNING: Altitude from interpolated orbit and on product different by more than 1 m at ttai = 516715269.000000\n";
  EXPECT_EQ(run.out,
            kOrbitRead12 +
            "     0    516715269.000000      0.000005      0.000000      1250000.000      0.000000      0.000000      1250000.000     -0.000000      0.000000     -0.000000\n" +
            kLatitude +
            "     1    516715269.000000      0.000005      0.000000      1250000.000      0.000000      0.000000      1250000.000     -0.000000      0.000000     -0.000000\n" +
            kLatitude +
            "     2    516715269.000000     -0.000005      0.000000      1250000.000      0.000000      0.000000      1250000.000     -0.000000      0.000000     -0.000000\n"
            "     3    516715269.000000      0.000000      0.000005      1250000.000      0.000000      0.000000      1250000.000     -0.000000      0.000000     -0.000000\n" +
            kLongitude +
            "     4    516715269.000000      0.000000      0.000005      1250000.000      0.000000      0.000000      1250000.000     -0.000000      0.000000     -0.000000\n"
            "     5    516715269.000000      0.000000     -0.000005      1250000.000      0.000000      0.000000      1250000.000     -0.000000      0.000000     -0.000000\n" +
            kLongitude +
            "     6    516715269.000000      0.000000     -0.000005      1250000.000      0.000000      0.000000      1250000.000     -0.000000      0.000000     -0.000000\n"
            "     7    516715269.000000      0.000000      0.000000      1249999.000      0.000000      0.000000      1250000.000      0.999900      0.000000      0.999900\n" +
            kAltitude +
            "     8    516715269.000000      0.000000      0.000000      1249999.000      0.000000      0.000000      1250000.000      1.000100      0.000000      1.000100\n"
            "     9    516715269.000000      0.000000      0.000000      1250001.000      0.000000      0.000000      1250000.000     -0.999900      0.000000     -0.999900\n" +
            kAltitude +
            "    10    516715269.000000      0.000000      0.000000      1250001.000      0.000000      0.000000      1250000.000     -1.000100      0.000000     -1.000100\n"
            "    11    516715231.500000     -1.415128     -1.970889      1256830.868     -1.415128    358.029111      1256830.865     -0.003128      0.123000      0.119872\n"
            "*** SUCCESS interpolating netCDF file. RMS of orbit difference = 577.350978 mm!\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

// A longitude of 7e17 deg (a damaged scale_factor) lies 24 deg east of 0 once
// reduced, far from the orbit's 358.029111; subtracted unreduced, the angle
// was rounded away and no warning came.
TEST(Report, HugeLongitudeKeepsItsAngle) {
  const std::string cdl = edited(product_with({{"516715231.5", -1415128, 1, -431691316, 123}}),
                                 {{"longitude:scale_factor = 1.e-06", "longitude:scale_factor = 699999999999995904."}});
  const ToolRun run = run_report(straight_orbit(first_records(12)), cdl);
  EXPECT_EQ(run.out,
            kOrbitRead12 +
            "WARNING: Longitude from interpolated orbit and on product different by more than 5e-6 deg at ttai = 516715231.500000\n"
            "     0    516715231.500000     -1.415128  699999999999995904.000000      1256830.868     -1.415128    358.029111      1256830.865     -0.003128      0.123000      0.119872\n"
            "*** SUCCESS interpolating netCDF file. RMS of orbit difference = 3.127628 mm!\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST(Report, UnwritableReportFailsTheRun) {
  const ToolRun run = run_report(straight_orbit(first_records(12)), base_product(), "/dev/full");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "ERROR: Could not write the report\n");
  EXPECT_EQ(run.status, 1);
}

// A conversion that cannot converge ends the process in the middle of the
// report: the rows before it still reach standard output, ahead of the error.
// Record 11 lies 1e20 m out, in the interpolation window of epochs 4 and 5:
// epoch 4's position converges (on the 45 degree line), epoch 5's cannot.
TEST(Report, ExitInTheMiddleKeepsTheRowsBefore) {
  std::string orbit = straight_orbit(first_records(11));
  orbit += "2016-05-16 00:00:00 516672110 0.000000 100000000000000000.000000 420.000000 100000000000000000.000000\n";
  const ToolRun run = run_report(orbit, base_product());
  EXPECT_EQ(run.out,
            kOrbitRead12 + kFirstFourRows +
            "WARNING: Latitude from interpolated orbit and on product different by more than 5e-6 deg at ttai = 516715307.000000\n"
            "WARNING: Longitude from interpolated orbit and on product different by more than 5e-6 deg at ttai = 516715307.000000\n"
            "WARNING: Altitude from interpolated orbit and on product different by more than 1 m at ttai = 516715307.000000\n"
            "     4    516715307.000000      1.433965      1.997146      1257014.149     45.000000      0.000000  495268903250697920.000  495268903249440896.000000     -0.201000  495268903249440896.000000\n");
  EXPECT_EQ(run.err, "ERROR: xyz2gd - Does not converge on latitude and height\n");
  EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace quelmar_test
