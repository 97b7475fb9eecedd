// The product layouts end to end: what each layout's faults are told, a
// filled epoch of the UTC layouts, the choices of -layout and -rate, product
// folders, and the spellings the grouped layout also takes. The layouts' real reports are checked on cuts
// of real products by real_layouts_test.py.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "product_inputs.hpp"
#include "run_tool.hpp"
#include "time/leap_seconds.hpp"

namespace quelmar_test {
namespace {

namespace fs = std::filesystem;

const std::string kSentinel3 = "product/s3a_sr_2_wat_cut.nc";
const std::string kJason = "product/ja1_gdr_e_cut.nc";
// The tests that expect this line give the tool an empty orbit file. It is still read with
// success, so this line on standard output shows that the run got past the orbit and that the
// refusal came from the product.
const std::string kNoRecords = "*** SUCCESS reading pos-vek file. 0 records\n";

// The CDL of a real product's cut, with its data (`header_only` false) or
// without (the variables then hold their fill values).
std::string cdl_of(const std::string& fixture, bool header_only) {
  std::vector<std::string> args;
  if (header_only) args.push_back("-h");
  args.push_back(fixture_path(fixture).string());
  const ToolRun r = run_program(QUELMAR_NCDUMP, args);
  // A function that returns a value cannot use ASSERT_EQ, which returns without one, so a failed
  // ncdump is only recorded here and the CDL goes on to the caller as it is.
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

// Writes `cdl` as a netCDF file of the ncgen kind `kind` ("nc4", "classic").
void write_netcdf(const std::string& cdl, const std::string& kind, const fs::path& path, const TempDir& dir) {
  // ncgen reads its CDL from a file, so the text is written next to the product first. A second
  // call with the same `dir` would write to the same product.cdl.
  const fs::path source = dir.write("product.cdl", cdl);
  const ToolRun r = run_program(QUELMAR_NCGEN, {"-k", kind, "-o", path.string(), source.string()});
  // A failure here leaves only this helper. The calling test goes on and then also fails on the
  // tool's messages.
  ASSERT_EQ(r.status, 0) << r.err;
}

std::string missing_item_hint(const std::string& layout, const std::string& why) {
  return "ERROR: Read as a " + layout + " product (" + why +
         "); quelmar reads the layouts sentinel3 (variable time_01), cryosat (variable time_cor_01), jason (variable "
         "time), grouped (group data_01); -layout NAME chooses one\n";
}

// Two lines: the library's text, then the item being read. `item` starts with its kind, as in
// "variable alt_01" or "dimension time_01".
std::string library_error(const std::string& text, const std::string& item) {
  return "ERROR: " + text + "\nERROR: While reading " + item + "\n";
}

const std::string kVariableNotFound = "NetCDF: Variable not found";

// A product the tool refuses, made from a cut of a real product.
struct Refusal {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores,
  // and must differ from the other cases' names.
  const char* name;
  std::string fixture;
  bool header_only;          // the edits need no data
  std::vector<Edit> edits;   // on the fixture's CDL
  std::vector<std::string> options;  // after -posvek and -netcdf
  std::string error;         // standard error before "could not process"
  // Empty when nothing may follow: the test compares the whole of standard error, so an unexpected
  // hint fails the case.
  std::string after = {};    // and after it
};

// googletest finds this by argument-dependent lookup, so it has to stand in the namespace of
// Refusal. Without it a failed case would be shown as the raw bytes of the struct.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class RefusedLayouts : public ::testing::TestWithParam<Refusal> {};

// Each case turns the real cut into CDL, edits that text, builds a product from it again and runs
// the tool on the result. A fault is thus one small change to a product that otherwise keeps the
// structure of a real one.
TEST_P(RefusedLayouts, TellTheirFaultWithStatus2) {
  const Refusal& c = GetParam();
  TempDir dir;
  dir.write("orbit.pos", "");
  // The Jason cut is rebuilt as a netCDF-3 file and the other as netCDF-4. JasonChosenAsGrouped
  // depends on this, as its message comes from asking a netCDF-3 file for groups.
  const bool classic = c.fixture == kJason;
  write_netcdf(edited(cdl_of(c.fixture, c.header_only), c.edits), classic ? "classic" : "nc4",
               dir.path() / "p.nc", dir);
  // The names are relative and the tool runs inside the temporary folder, so its messages say
  // "p.nc" and can be compared in full.
  std::vector<std::string> args = {"-posvek", "orbit.pos", "-netcdf", "p.nc"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const ToolRun run = run_quelmar(args, dir.path());
  EXPECT_EQ(run.out, kNoRecords);
  EXPECT_EQ(run.err, c.error + "ERROR: quelmar could not process p.nc\n" + c.after);
  EXPECT_EQ(run.status, 2);
}

// The refusal of `variable`'s add_offset of 1.
std::string offset_refused(const std::string& variable) {
  return "ERROR: Variable " + variable + " has add_offset 1: quelmar reads it only without an offset\n" +
         "ERROR: While reading attribute " + variable + ":add_offset\n";
}

// An add_offset of 1 after `variable`'s scale_factor of 1e-06 or 1e-03 (the
// packing of the Jason cut's positions and ssha, which state no offset).
Edit with_offset(const std::string& variable) {
  const std::string scale = variable + ":scale_factor = " + (variable == "ssha" ? "0.001" : "1.e-06") + " ;";
  return {scale, scale + "\n\t\t" + variable + ":add_offset = 1. ;"};
}

// For products whose layout was recognised by its variable; a layout forced with -layout gives
// another reason, as in JasonChosenAsSentinel3.
const std::string kS3Hint = missing_item_hint("sentinel3", "it has the variable time_01");
const std::string kJasonHint = missing_item_hint("jason", "it has the variable time");

INSTANTIATE_TEST_SUITE_P(
    Product, RefusedLayouts,
    ::testing::Values(
        Refusal{"Sentinel3WithoutAltitude", kSentinel3, true, {{"alt_01", "alt_xx"}}, {},
                library_error(kVariableNotFound, "variable alt_01"), kS3Hint},
        Refusal{"Sentinel3LatitudeOfAnotherDimension", kSentinel3, true,
                {{"int lat_01(time_01)", "int lat_01(time_20_ku)"}}, {},
                "ERROR: Variable lat_01 is not one-dimensional along time\nERROR: While reading variable lat_01\n"},
        Refusal{"Sentinel3LatitudeWithAnOffset", kSentinel3, true, {{"lat_01:add_offset = 0.", "lat_01:add_offset = 1."}},
                {}, offset_refused("lat_01")},
        Refusal{"Sentinel3LongitudeWithAnOffset", kSentinel3, true, {{"lon_01:add_offset = 0.", "lon_01:add_offset = 1."}},
                {}, offset_refused("lon_01")},
        Refusal{"Sentinel3SshaWithAnOffset", kSentinel3, true,
                {{"ssha_01_ku:add_offset = 0.", "ssha_01_ku:add_offset = 1."}}, {}, offset_refused("ssha_01_ku")},
        Refusal{"Sentinel3EpochsInDays", kSentinel3, true,
                {{"time_01:units = \"seconds since 2000-01-01 00:00:00.0\"", "time_01:units = \"days since 1950-01-01\""}},
                {},
                "ERROR: Variable time_01 has units \"days since 1950-01-01\", expected \"seconds since 2000-01-01 "
                "00:00:00\"\nERROR: While reading attribute time_01:units\n"},
        // A reduced measurement file: no 20 Hz variables.
        Refusal{"Sentinel3WithoutItsRate", kSentinel3, true, {{"time_20_ku(", "tim_20_ku("}, {"time_20_ku:", "tim_20_ku:"}},
                {"-rate", "20"}, "ERROR: The product has no 20 Hz positions: no variable time_20_ku (sentinel3 layout)\n"},
        Refusal{"JasonWithoutAltitude", kJason, true, {{"int alt(time)", "int height(time)"}, {"\talt:", "\theight:"}}, {},
                library_error(kVariableNotFound, "variable alt"), kJasonHint},
        // The Jason products state no offset for these: one is added.
        Refusal{"JasonLatitudeWithAnOffset", kJason, true, {with_offset("lat")}, {}, offset_refused("lat")},
        Refusal{"JasonLongitudeWithAnOffset", kJason, true, {with_offset("lon")}, {}, offset_refused("lon")},
        Refusal{"JasonSshaWithAnOffset", kJason, true, {with_offset("ssha")}, {}, offset_refused("ssha")},
        Refusal{"JasonTwentyHertzOfOneDimension", kJason, true, {{"int lat_20hz(time, meas_ind)", "int lat_20hz(time)"}},
                {"-rate", "20"},
                "ERROR: Variable lat_20hz is not two-dimensional along time\nERROR: While reading variable lat_20hz\n"},
        Refusal{"JasonChosenAsSentinel3", kJason, true, {}, {"-layout", "sentinel3"},
                library_error("NetCDF: Invalid dimension ID or name", "dimension time_01"),
                missing_item_hint("sentinel3", "chosen with -layout")},
        // netCDF-3 files hold no groups: one read as the grouped layout is
        // refused as every netCDF-3 file once was.
        Refusal{"JasonChosenAsGrouped", kJason, true, {}, {"-layout", "grouped"},
                "ERROR: NetCDF: Attempting netcdf-4 operation on netcdf-3 file\n"},
        Refusal{"JasonStatingAnotherTaiMinusUtc", kJason, false,
                {{"time:tai_utc_difference = 32.", "time:tai_utc_difference = 33."}}, {},
                "ERROR: Attribute time:tai_utc_difference = 33.000000 contradicts the leap-second table (" +
                    current_leap_seconds().source +
                    "): TAI - UTC is 32 s at the first epoch, 64392586.533898 s\n"},
        Refusal{"JasonNamingNoLeapSecond", kJason, false,
                {{"time:leap_second = \"0000-00-00 00:00:00\"", "time:leap_second = \"2002-01-15 23:59:60\""}}, {},
                "ERROR: Attribute time:leap_second = \"2002-01-15 23:59:60\" names no leap second of the leap-second "
                "table (" + current_leap_seconds().source + ")\n"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// The names a UTC layout gives the base product's variables, and the kind
// of file its products are.
struct UtcLayout {
  const char* name;
  const char* time;  // the variable and its dimension
  const char* latitude;
  const char* longitude;
  const char* altitude;
  const char* ssha;
  const char* semi_major_axis;  // the global attribute
  const char* kind;             // of ncgen
};

void PrintTo(const UtcLayout& l, std::ostream* os) { *os << l.name; }

// The time fill value of real Sentinel-3 products: 2^64 s, exact in a double.
const std::string kTimeFill = "18446744073709551616.";

// The base product in the layout `l`, its epochs in UTC (TAI - UTC is 36 s
// in May 2016), with a time _FillValue and the second epoch filled.
std::string utc_product(const UtcLayout& l) {
  const std::string t = l.time;
  const std::string lat = l.latitude, lon = l.longitude, alt = l.altitude, ssha = l.ssha;
  return "netcdf p {\ndimensions:\n  " + t + " = 6 ;\nvariables:\n" +
         "  double " + t + "(" + t + ") ;\n    " + t + ":units = \"seconds since 2000-01-01 00:00:00.0\" ;\n    " + t +
         ":_FillValue = " + kTimeFill + " ;\n" +
         "  int " + lat + "(" + t + ") ;\n    " + lat + ":scale_factor = 1.e-06 ;\n" +
         "  int " + lon + "(" + t + ") ;\n    " + lon + ":scale_factor = 1.e-06 ;\n" +
         "  int " + alt + "(" + t + ") ;\n    " + alt + ":scale_factor = 0.0001 ;\n    " + alt +
         ":add_offset = 1300000. ;\n    " + alt + ":_FillValue = 2147483647 ;\n" +
         "  int " + ssha + "(" + t + ") ;\n    " + ssha + ":scale_factor = 0.001 ;\n    " + ssha +
         ":_FillValue = 2147483647 ;\n" +
         "  :" + l.semi_major_axis + " = 6378137. ;\n  :ellipsoid_flattening = 0.0033528106647474805 ;\n" +
         "data:\n  " + t + " = 516715195.5, _, 516715233, 516715246.75, 516715271, 516715284.5 ;\n  " +
         lat + " = -1415128, -858945, 0, 519240, 1433965, 1942067 ;\n  " +
         lon + " = 358029111, 358804029, 0, 722906, 1997146, 2705742 ;\n  " +
         alt + " = -431691316, -474852253, -500000000, -490812662, -429858510, -371218056 ;\n  " +
         ssha + " = 123, -45, 0, 67, -201, 12 ;\n}\n";
}

class UtcLayouts : public ::testing::TestWithParam<UtcLayout> {};

// A filled UTC epoch is no time to convert: it is skipped as the same epoch
// of a grouped product holding the fill value is, and the run ends as that
// one does.
TEST_P(UtcLayouts, SkipAFilledEpochAsTheGroupedLayoutDoes) {
  const UtcLayout& l = GetParam();
  TempDir dir;
  dir.write("orbit.pos", straight_orbit(first_records(12)));
  cdl_to_netcdf4(edited(base_product(), {{"516715246.25", kTimeFill}}), dir.path() / "grouped.nc");
  write_netcdf(utc_product(l), l.kind, dir.path() / "utc.nc", dir);
  const ToolRun grouped = run_quelmar({"-posvek", "orbit.pos", "-netcdf", "grouped.nc"}, dir.path());
  ASSERT_EQ(grouped.status, 0) << grouped.err;
  ASSERT_NE(grouped.out.find("\nWARNING: netCDF file time is after last time on orbit file: ttai = "
                             "18446744073709551616.000000\n     2 "),
            std::string::npos)
      << grouped.out;
  const ToolRun utc = run_quelmar({"-posvek", "orbit.pos", "-netcdf", "utc.nc"}, dir.path());
  EXPECT_EQ(utc.out, grouped.out);
  EXPECT_EQ(utc.err, grouped.err);
  EXPECT_EQ(utc.status, grouped.status);
}

INSTANTIATE_TEST_SUITE_P(Product, UtcLayouts,
                         ::testing::Values(UtcLayout{"Sentinel3", "time_01", "lat_01", "lon_01", "alt_01", "ssha_01_ku",
                                                     "semi_major_ellipsoid_axis", "nc4"},
                                           UtcLayout{"Jason", "time", "lat", "lon", "alt", "ssha", "ellipsoid_axis",
                                                     "classic"}),
                         [](const ::testing::TestParamInfo<UtcLayout>& info) { return std::string(info.param.name); });

// The refusal of an "-ellipsoid" value `value`.
std::string ellipsoid_refused(const std::string& value) {
  return "ERROR: -ellipsoid takes one of wgs84, grs80, topex, or A,INVF (the semi-major axis in m above 0 and the "
         "inverse flattening, 0 for a sphere or above 1), not \"" + value + "\"\n";
}

TEST(ProductLayouts, OptionValuesOutsideTheirChoicesEndTheRunWithStatus1) {
  struct Case {
    std::vector<std::string> option;
    std::string error;
  };
  for (const Case& c : {Case{{"-layout", "jason2"}, "ERROR: -layout takes one of sentinel3, cryosat, jason, grouped, not \"jason2\"\n"},
                        Case{{"-rate", "5"}, "ERROR: -rate takes 1 or 20 (Hz), not \"5\"\n"},
                        Case{{"-rate", "20Hz"}, "ERROR: -rate takes 1 or 20 (Hz), not \"20Hz\"\n"},
                        Case{{"-ellipsoid", "WGS84"}, ellipsoid_refused("WGS84")},
                        Case{{"-ellipsoid", "6378137,0.5"}, ellipsoid_refused("6378137,0.5")},
                        Case{{"-ellipsoid", "6378137"}, ellipsoid_refused("6378137")}}) {
    std::vector<std::string> args = {"-posvek", "none.pos", "-netcdf", "none.nc"};
    args.insert(args.end(), c.option.begin(), c.option.end());
    const ToolRun run = run_quelmar(args);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.error);
    EXPECT_EQ(run.status, 1);
  }
}

// The grouped layout's other spellings (the Ka band, the ellipsoid_axis
// attribute) and a product folder give the report of the product as it was.
TEST(ProductLayouts, GroupedSpellingsAndProductFoldersReadAsTheBaseProduct) {
  TempDir dir;
  dir.write("orbit.pos", straight_orbit(first_records(12)));
  cdl_to_netcdf4(base_product(), dir.path() / "base.nc");
  cdl_to_netcdf4(edited(base_product(), {{"group: ku {", "group: ka {"}, {"ellipsoid_semi_major_axis", "ellipsoid_axis"}}),
                 dir.path() / "ka.nc");
  fs::create_directories(dir.path() / "P.SEN3");
  // A folder is read through its standard_measurement.nc, or else through its only .nc file under
  // whatever name; P.SEN3 covers the first way and Q.SEN6 the second.
  cdl_to_netcdf4(base_product(), dir.path() / "P.SEN3" / "standard_measurement.nc");
  fs::create_directories(dir.path() / "Q.SEN6");
  cdl_to_netcdf4(base_product(), dir.path() / "Q.SEN6" / "S6A_P4_2__HR_STD.nc");

  const ToolRun base = run_quelmar({"-posvek", "orbit.pos", "-netcdf", "base.nc"}, dir.path());
  ASSERT_EQ(base.status, 0) << base.err;
  // Q.SEN6 must stay last, since each run writes the same s.json and the check after the loop
  // reads what the last run left. Its trailing slash tests how the folder and file names are
  // joined.
  for (const char* product : {"ka.nc", "P.SEN3", "Q.SEN6/"}) {
    const ToolRun run = run_quelmar({"-posvek", "orbit.pos", "-netcdf", product, "-summary", "s.json"}, dir.path());
    EXPECT_EQ(run.out, base.out) << product;
    EXPECT_EQ(run.err, base.err) << product;
    EXPECT_EQ(run.status, 0) << product;
  }
  // The summary names the file found inside the folder, not the folder given, and with a single
  // slash between them.
  EXPECT_NE(read_file(dir.path() / "s.json").find("\"measurement_file\": \"Q.SEN6/S6A_P4_2__HR_STD.nc\""),
            std::string::npos);
}

TEST(ProductLayouts, AFolderWithoutOneMeasurementFileIsRefused) {
  TempDir dir;
  dir.write("orbit.pos", "");
  fs::create_directories(dir.path() / "E.SEN3");
  // Two files, neither named standard_measurement.nc, leave no single choice. They are empty, yet
  // the only fault told is their number, not their content.
  dir.write("E.SEN3/a.nc", "");
  dir.write("E.SEN3/b.nc", "");
  const ToolRun run = run_quelmar({"-posvek", "orbit.pos", "-netcdf", "E.SEN3"}, dir.path());
  EXPECT_EQ(run.out, kNoRecords);
  EXPECT_EQ(run.err,
            "ERROR: Product folder E.SEN3 holds no standard_measurement.nc and 2 .nc files: name the measurement file "
            "itself\nERROR: quelmar could not process E.SEN3\n");
  EXPECT_EQ(run.status, 2);
}

}  // namespace
}  // namespace quelmar_test
