// The product reader: what it reads, and every way a product is refused,
// end to end on the real executable (a refusal ends the process).
#include "readncproduct.hpp"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "product_inputs.hpp"
#include "run_tool.hpp"

namespace quelmar_test {
namespace {

TEST(ReadProduct, ReadsEveryArrayAndAttribute) {
  TempDir dir;
  // Every attribute distinct, so that no two can be swapped unnoticed.
  cdl_to_netcdf4(edited(base_product(), {{"latitude:scale_factor = 1.e-06", "latitude:scale_factor = 2.e-06"},
                                         {"altitude:_FillValue = 2147483647", "altitude:_FillValue = -7"},
                                         {"ssha:scale_factor = 0.001", "ssha:scale_factor = 0.01"},
                                         {"ssha:_FillValue = 2147483647", "ssha:_FillValue = 32767"}}),
                 dir.path() / "product.nc");
  ncproduct p;
  readncproduct((dir.path() / "product.nc").c_str(), &p);

  ASSERT_EQ(p.count, 6u);
  EXPECT_EQ(p.ellipsoid.semi_major_axis, 6378137.0);
  EXPECT_EQ(p.ellipsoid.flattening, 0.0033528106647474805);
  EXPECT_EQ(std::vector<double>(p.time_tai.get(), p.time_tai.get() + 6),
            (std::vector<double>{516715231.5, 516715246.25, 516715269, 516715282.75, 516715307, 516715320.5}));
  EXPECT_EQ(std::vector<std::int32_t>(p.latitude.get(), p.latitude.get() + 6),
            (std::vector<std::int32_t>{-1415128, -858945, 0, 519240, 1433965, 1942067}));
  EXPECT_EQ(std::vector<std::int32_t>(p.longitude.get(), p.longitude.get() + 6),
            (std::vector<std::int32_t>{358029111, 358804029, 0, 722906, 1997146, 2705742}));
  EXPECT_EQ(std::vector<std::int32_t>(p.altitude.get(), p.altitude.get() + 6),
            (std::vector<std::int32_t>{-431691316, -474852253, -500000000, -490812662, -429858510, -371218056}));
  EXPECT_EQ(std::vector<std::int32_t>(p.ssha.get(), p.ssha.get() + 6),
            (std::vector<std::int32_t>{123, -45, 0, 67, -201, 12}));
  EXPECT_EQ(p.latitude_scale, 2e-6);
  EXPECT_EQ(p.longitude_scale, 1e-6);
  EXPECT_EQ(p.altitude_scale, 1e-4);
  EXPECT_EQ(p.altitude_offset, 1300000.0);
  EXPECT_EQ(p.altitude_fill, -7);
  EXPECT_EQ(p.ssha_scale, 0.01);
  EXPECT_EQ(p.ssha_fill, 32767);
}

TEST(ReadProduct, ReadsAProductWithoutEpochs) {
  TempDir dir;
  cdl_to_netcdf4(product_with({}), dir.path() / "product.nc");
  ncproduct p;
  readncproduct((dir.path() / "product.nc").c_str(), &p);
  EXPECT_EQ(p.count, 0u);
  EXPECT_EQ(p.ellipsoid.semi_major_axis, 6378137.0);
  EXPECT_EQ(p.ssha_fill, 2147483647);
}

// Writes a product whose "time" dimension claims `length` epochs while the
// file holds one value: an unlimited dimension extended by its last element.
void write_product_claiming(const std::filesystem::path& path, std::size_t length) {
  int root, data, ku, time, var;
  ASSERT_EQ(nc_create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &root), NC_NOERR);
  ASSERT_EQ(nc_def_grp(root, "data_01", &data), NC_NOERR);
  ASSERT_EQ(nc_def_grp(data, "ku", &ku), NC_NOERR);
  ASSERT_EQ(nc_def_dim(data, "time", NC_UNLIMITED, &time), NC_NOERR);
  ASSERT_EQ(nc_def_var(data, "time_tai", NC_DOUBLE, 1, &time, &var), NC_NOERR);
  const std::size_t last = length - 1;
  const double value = 0.0;
  ASSERT_EQ(nc_put_var1_double(data, var, &last, &value), NC_NOERR);
  ASSERT_EQ(nc_close(root), NC_NOERR);
}

// A product file the reader refuses, and the first line of what it says.
struct RefusedCase {
  const char* name;
  std::function<void(const std::filesystem::path&)> make;  // writes the product file, or nothing
  std::string error;                                       // the line before "could not process"
  std::string after = {};                                  // the lines after it
};

// The line after a fault of a missing item of a file read as the grouped layout.
const std::string kGroupedHint =
    "ERROR: Read as a grouped product (no other layout's signature); quelmar reads the layouts sentinel3 "
    "(variable time_01), cryosat (variable time_cor_01), jason (variable time), grouped (group data_01); -layout NAME "
    "chooses one\n";


// The library's own line for `status`.
std::string library_error(int status) { return std::string("ERROR: ") + nc_strerror(status) + "\n"; }

// The line that names the item being read, as a path in the file.
std::string reading(const std::string& item) { return "ERROR: While reading " + item + "\n"; }

// A maker writing the base product with `edits`.
std::function<void(const std::filesystem::path&)> with_edits(std::vector<Edit> edits) {
  return [edits](const std::filesystem::path& p) { cdl_to_netcdf4(edited(base_product(), edits), p); };
}

// A maker deleting one attribute line of the base product.
std::function<void(const std::filesystem::path&)> without(const std::string& attribute_line) {
  return with_edits({{attribute_line + "\n", ""}});
}

std::string invalid_ellipsoid(const char* a, const char* f) {
  return std::string("ERROR: Invalid reference ellipsoid: semi-major axis ") + a + ", flattening " + f + "\n";
}

// An add_offset of `value` (CDL text) on the line after the attribute line
// `scale` of the base product, the variable's name before its ':'.
Edit offset_after(const std::string& scale, const std::string& value = "1.") {
  return {scale, scale + "\n      " + scale.substr(0, scale.find(':')) + ":add_offset = " + value + " ;"};
}

// The refusal of the add_offset `printed` (1 unless told) of the variable
// `name` (at `path` in the file).
std::string offset_refused(const std::string& name, const std::string& path, const std::string& printed = "1") {
  return "ERROR: Variable " + name + " has add_offset " + printed + ": quelmar reads it only without an offset\n" +
         reading("attribute " + path + ":add_offset");
}

// A maker writing a product of `count` epochs whose time_tai is of type char.
std::function<void(const std::filesystem::path&)> with_text_epochs(int count) {
  return [count](const std::filesystem::path& p) {
    std::vector<Epoch> epochs;
    for (int k = 0; k < count; ++k) epochs.push_back({"\"t\"", 0, 0, 0, 0});
    cdl_to_netcdf4(edited(product_with(epochs), {{"double time_tai(time)", "char time_tai(time)"}}), p);
  };
}

std::string text_epochs_refused() {
  return "ERROR: Variable time_tai must be of a numeric type\n" + reading("variable data_01/time_tai");
}

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedProducts : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedProducts, EndWithTheirMessageAndStatus2) {
  const RefusedCase& c = GetParam();
  TempDir dir;
  dir.write("orbit.pos", straight_orbit(first_records(12)));
  c.make(dir.path() / "product.nc");
  const ToolRun run = run_quelmar({"-posvek", "orbit.pos", "-netcdf", "product.nc"}, dir.path());
  EXPECT_EQ(run.out, "*** SUCCESS reading pos-vek file. 12 records\n");
  EXPECT_EQ(run.err, c.error + "ERROR: quelmar could not process product.nc\n" + c.after);
  EXPECT_EQ(run.status, 2);
}

const std::string kKuGroup = "  group: ku {";
const std::string kFlattening = "  :ellipsoid_flattening = 0.0033528106647474805 ;";

INSTANTIATE_TEST_SUITE_P(
    Product, RefusedProducts,
    ::testing::Values(
        RefusedCase{"MissingFile", [](const std::filesystem::path&) {}, library_error(ENOENT)},
        RefusedCase{"NotNetcdf",
                    [](const std::filesystem::path& p) {
                      std::ofstream(p) << "2016-05-16 00:00:00 516672000 0.000000 7628.137 0 0\n";
                    },
                    library_error(NC_ENOTNC),
                    "HINT: product.nc is a pos_vek orbit file, not a product: give it with -posvek, and the product "
                    "with -netcdf\n"},
        RefusedCase{"MissingDataGroup", with_edits({{"group: data_01 {", "group: data_02 {"}}),
                    library_error(NC_ENOGRP) + reading("group data_01"), kGroupedHint},
        RefusedCase{"MissingKuGroup", with_edits({{kKuGroup, "  group: c_band {"}}), library_error(NC_ENOGRP) + reading("group data_01/ku"), kGroupedHint},
        RefusedCase{"SshaInTheRootGroup",
                    [](const std::filesystem::path& p) {
                      cdl_to_netcdf4(read_fixture("product/ssha_in_root.cdl"), p);
                    },
                    library_error(NC_ENOGRP) + reading("group data_01/ku"), kGroupedHint},
        // The first failure in reading order is reported: the group before the attribute.
        RefusedCase{"MissingKuGroupBeforeMissingFlattening",
                    with_edits({{kKuGroup, "  group: c_band {"}, {kFlattening + "\n", ""}}),
                    library_error(NC_ENOGRP) + reading("group data_01/ku"), kGroupedHint},
        RefusedCase{"MissingTimeDimension", with_edits({{"    time = 6 ;", "    epoch = 6 ;"}, {"(time)", "(epoch)"}}),
                    library_error(NC_EBADDIM) + reading("dimension data_01/time"), kGroupedHint},
        RefusedCase{"MissingTimeTai", with_edits({{"time_tai", "time_utc"}}), library_error(NC_ENOTVAR) + reading("variable data_01/time_tai"), kGroupedHint},
        RefusedCase{"MissingLatitude", with_edits({{"latitude", "lat"}}), library_error(NC_ENOTVAR) + reading("variable data_01/latitude"), kGroupedHint},
        RefusedCase{"MissingLongitude", with_edits({{"longitude", "lon"}}), library_error(NC_ENOTVAR) + reading("variable data_01/longitude"), kGroupedHint},
        RefusedCase{"MissingAltitude", with_edits({{"altitude", "alt"}}), library_error(NC_ENOTVAR) + reading("variable data_01/altitude"), kGroupedHint},
        RefusedCase{"MissingSsha", with_edits({{"ssha", "sla"}}), library_error(NC_ENOTVAR) + reading("variable data_01/ku/ssha"), kGroupedHint},

        RefusedCase{"MissingSemiMajorAxis", without("  :ellipsoid_semi_major_axis = 6378137. ;"),
                    "ERROR: The product states no reference ellipsoid (no global attribute ellipsoid_semi_major_axis): "
                    "give it with -ellipsoid NAME (wgs84, grs80, topex) or -ellipsoid A,INVF (semi-major axis in m, "
                    "inverse flattening)\n"},
        // A missing attribute, as a missing variable, names the layout the file was read as.
        RefusedCase{"MissingFlattening", without(kFlattening), library_error(NC_ENOTATT) + reading("attribute :ellipsoid_flattening"), kGroupedHint},
        RefusedCase{"MissingLatitudeScale", without("      latitude:scale_factor = 1.e-06 ;"),
                    library_error(NC_ENOTATT) + reading("attribute data_01/latitude:scale_factor"), kGroupedHint},
        RefusedCase{"MissingLongitudeScale", without("      longitude:scale_factor = 1.e-06 ;"),
                    library_error(NC_ENOTATT) + reading("attribute data_01/longitude:scale_factor"), kGroupedHint},
        RefusedCase{"MissingAltitudeScale", without("      altitude:scale_factor = 0.0001 ;"),
                    library_error(NC_ENOTATT) + reading("attribute data_01/altitude:scale_factor"), kGroupedHint},
        RefusedCase{"MissingAltitudeOffset", without("      altitude:add_offset = 1300000. ;"),
                    library_error(NC_ENOTATT) + reading("attribute data_01/altitude:add_offset"), kGroupedHint},
        RefusedCase{"MissingAltitudeFill", without("      altitude:_FillValue = 2147483647 ;"),
                    library_error(NC_ENOTATT) + reading("attribute data_01/altitude:_FillValue"), kGroupedHint},
        RefusedCase{"MissingSshaScale", without("        ssha:scale_factor = 0.001 ;"), library_error(NC_ENOTATT) + reading("attribute data_01/ku/ssha:scale_factor"), kGroupedHint},
        RefusedCase{"MissingSshaFill", without("        ssha:_FillValue = 2147483647 ;"), library_error(NC_ENOTATT) + reading("attribute data_01/ku/ssha:_FillValue"), kGroupedHint},
        // Latitudes, longitudes and ssha are read only without an offset.
        RefusedCase{"LatitudeWithAnOffset", with_edits({offset_after("latitude:scale_factor = 1.e-06 ;")}),
                    offset_refused("latitude", "data_01/latitude")},
        RefusedCase{"LongitudeWithAnOffset", with_edits({offset_after("longitude:scale_factor = 1.e-06 ;")}),
                    offset_refused("longitude", "data_01/longitude")},
        RefusedCase{"SshaWithAnOffset", with_edits({offset_after("ssha:scale_factor = 0.001 ;")}),
                    offset_refused("ssha", "data_01/ku/ssha")},
        // Epochs as text are refused with the header, however many there are.
        RefusedCase{"TimeTaiAsTextWithoutEpochs", with_text_epochs(0), text_epochs_refused()},
        RefusedCase{"TimeTaiAsTextOfThreeEpochs", with_text_epochs(3), text_epochs_refused()},
        // However small, an offset is never printed as 0.
        RefusedCase{"SshaWithATinyOffset", with_edits({offset_after("ssha:scale_factor = 0.001 ;", "1.e-7")}),
                    offset_refused("ssha", "data_01/ku/ssha", "1e-07")},
        RefusedCase{"LatitudeWithANegativeOffset",
                    with_edits({offset_after("latitude:scale_factor = 1.e-06 ;", "-4.9e-324")}),
                    offset_refused("latitude", "data_01/latitude", "-5e-324")},
        RefusedCase{"TextAttribute", with_edits({{kFlattening, "  :ellipsoid_flattening = \"f\" ;"}}),
                    library_error(NC_ECHAR) + reading("attribute :ellipsoid_flattening")},

        // An ellipsoid on which no epoch could be converted.
        RefusedCase{"ZeroSemiMajorAxis", with_edits({{"6378137. ;", "0. ;"}}), invalid_ellipsoid("0.000000", "0.003353")},
        RefusedCase{"NegativeSemiMajorAxis", with_edits({{"6378137. ;", "-6378137. ;"}}),
                    invalid_ellipsoid("-6378137.000000", "0.003353")},
        RefusedCase{"NanSemiMajorAxis", with_edits({{"6378137. ;", "NaN ;"}}), invalid_ellipsoid("nan", "0.003353")},
        RefusedCase{"InfiniteSemiMajorAxis", with_edits({{"6378137. ;", "Infinity ;"}}),
                    invalid_ellipsoid("inf", "0.003353")},
        RefusedCase{"NegativeFlattening", with_edits({{"0.0033528106647474805 ;", "-0.001 ;"}}),
                    invalid_ellipsoid("6378137.000000", "-0.001000")},
        RefusedCase{"FlatteningOfOne", with_edits({{"0.0033528106647474805 ;", "1. ;"}}),
                    invalid_ellipsoid("6378137.000000", "1.000000")},
        RefusedCase{"NanFlattening", with_edits({{"0.0033528106647474805 ;", "NaN ;"}}),
                    invalid_ellipsoid("6378137.000000", "nan")},

        // Variables of another shape than (time), refused before they are read.
        RefusedCase{"TwoDimensionalTimeTai",
                    with_edits({{"    time = 6 ;", "    time = 6 ;\n    two = 2 ;"},
                                {"double time_tai(time)", "double time_tai(time, two)"}}),
                    "ERROR: Variable time_tai is not one-dimensional along time\n" + reading("variable data_01/time_tai")},
        RefusedCase{"LatitudeAlongAnotherDimension",
                    with_edits({{"    time = 6 ;", "    time = 6 ;\n    other = 6 ;"},
                                {"int latitude(time)", "int latitude(other)"}}),
                    "ERROR: Variable latitude is not one-dimensional along time\n" + reading("variable data_01/latitude")},
        RefusedCase{"TwoDimensionalLongitude",
                    with_edits({{"    time = 6 ;", "    time = 6 ;\n    two = 2 ;"},
                                {"int longitude(time)", "int longitude(two, time)"}}),
                    "ERROR: Variable longitude is not one-dimensional along time\n" + reading("variable data_01/longitude")},
        RefusedCase{"ScalarAltitude",
                    with_edits({{"int altitude(time)", "int altitude"},
                                {"altitude = -431691316, -474852253, -500000000, -490812662, -429858510, -371218056",
                                 "altitude = 5"}}),
                    "ERROR: Variable altitude is not one-dimensional along time\n" + reading("variable data_01/altitude")},
        RefusedCase{"TwoDimensionalSsha",
                    with_edits({{"    time = 6 ;", "    time = 6 ;\n    two = 2 ;"}, {"int ssha(time)", "int ssha(time, two)"}}),
                    "ERROR: Variable ssha is not one-dimensional along time\n" + reading("variable data_01/ku/ssha")},

        // Arrays for more epochs than can be held.
        RefusedCase{"BillionsOfEpochs",
                    [](const std::filesystem::path& p) { write_product_claiming(p, 4000000000u); },
                    "ERROR: Could not allocate memory for 4000000000 epochs\n"},
        RefusedCase{"EpochsBeyondAddressableMemory",
                    [](const std::filesystem::path& p) { write_product_claiming(p, std::size_t{1} << 60); },
                    "ERROR: Could not allocate memory for 1152921504606846976 epochs\n"},

        // Attributes of several values, refused before they are read.
        RefusedCase{"TwoSemiMajorAxes", with_edits({{"6378137. ;", "6378137., 6378137. ;"}}),
                    "ERROR: Attribute ellipsoid_semi_major_axis must hold exactly one value\n" + reading("attribute :ellipsoid_semi_major_axis")},
        RefusedCase{"TwoLatitudeScales", with_edits({{"latitude:scale_factor = 1.e-06", "latitude:scale_factor = 1.e-06, 1.e-06"}}),
                    "ERROR: Attribute scale_factor must hold exactly one value\n" + reading("attribute data_01/latitude:scale_factor")},
        RefusedCase{"TwoAltitudeOffsets", with_edits({{"add_offset = 1300000.", "add_offset = 1300000., 0."}}),
                    "ERROR: Attribute add_offset must hold exactly one value\n" + reading("attribute data_01/altitude:add_offset")},
        RefusedCase{"TwoSshaScales", with_edits({{"ssha:scale_factor = 0.001", "ssha:scale_factor = 0.001, 0.001"}}),
                    "ERROR: Attribute scale_factor must hold exactly one value\n" + reading("attribute data_01/ku/ssha:scale_factor")}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A units attribute for time_tai, as a CDL line.
Edit time_units(const std::string& cdl_value) {
  return {"    double time_tai(time) ;\n", "    double time_tai(time) ;\n      time_tai:units = " + cdl_value + " ;\n"};
}

std::string other_units(const std::string& units) {
  return "ERROR: Variable time_tai has units \"" + units + "\", expected \"seconds since 2000-01-01 00:00:00\"\n" +
         reading("attribute data_01/time_tai:units");
}

// Epochs in units other than seconds since 2000-01-01 00:00:00 are refused:
// read as such seconds they give a report of nonsense.
INSTANTIATE_TEST_SUITE_P(
    TimeUnits, RefusedProducts,
    ::testing::Values(
        RefusedCase{"Days", with_edits({time_units("\"days since 1950-01-01\"")}),
                    other_units("days since 1950-01-01")},
        RefusedCase{"Milliseconds", with_edits({time_units("\"ms since 2000-01-01 00:00:00\"")}),
                    other_units("ms since 2000-01-01 00:00:00")},
        RefusedCase{"OneSecondLater", with_edits({time_units("\"seconds since 2000-01-01 00:00:01\"")}),
                    other_units("seconds since 2000-01-01 00:00:01")},
        RefusedCase{"NoOrigin", with_edits({time_units("\"seconds\"")}), other_units("seconds")},
        RefusedCase{"Metres", with_edits({time_units("\"m\"")}), other_units("m")},
        RefusedCase{"NoUnits", with_edits({time_units("\"TAI seconds\"")}), other_units("TAI seconds")},
        RefusedCase{"Empty", with_edits({time_units("\"\"")}), other_units("")},
        RefusedCase{"Number", with_edits({time_units("0.")}),
                    "ERROR: Attribute units must be text\n" + reading("attribute data_01/time_tai:units")}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Any spelling of seconds since 2000-01-01 00:00:00, in a char or a string
// attribute, reads the epochs as a product without units does.
TEST(ReadProduct, TimeUnitsOfAnySpellingOfTaiSeconds) {
  const std::string orbit = straight_orbit(first_records(12));
  const ToolRun expected = run_report(orbit, base_product());
  ASSERT_EQ(expected.status, 0);
  for (const std::string units :
       {"\"seconds since 2000-01-01 00:00:00\"", "\"seconds since 2000-01-01 00:00:00.0\"", "\"s since 2000-1-1\"",
        "\"seconds since 2000-01-01T00:00:00Z\"", "\" second since 2000-01-01 \"", "\"s since 1999-12-31 23:00:00 -1:00\""}) {
    for (const bool string_type : {false, true}) {
      std::string cdl = edited(base_product(), {time_units(units)});
      if (string_type) cdl = edited(cdl, {{"      time_tai:units", "      string time_tai:units"}});
      const ToolRun run = run_report(orbit, cdl);
      EXPECT_EQ(run.out, expected.out) << units;
      EXPECT_EQ(run.err, expected.err) << units;
      EXPECT_EQ(run.status, 0) << units;
    }
  }
}

}  // namespace
}  // namespace quelmar_test
