// The -diffs file end to end: the report unchanged, one record per product
// epoch with its status and warnings, and the refusals and failures that
// leave no file behind.
#include <netcdf.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "netcdf_values.hpp"
#include "product_inputs.hpp"
#include "report/diffs_file.hpp"
#include "run_tool.hpp"

using namespace quelmar_test;

namespace {

// The names in `dir`.
std::set<std::string> listing(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// The test orbit with a hole, and a product with one epoch skipped for each
// reason and one warning of each kind (as in the summary's end-to-end test).
void write_inputs(const TempDir& dir) {
  std::vector<int> orbit;
  for (int k = 0; k < 30; ++k) {
    if (k != 17 && k != 18) orbit.push_back(k);
  }
  dir.write("orbit.pos", straight_orbit(orbit));
  cdl_to_netcdf4(product_with({
                     {"516715000", 0, 0, 0, 0},                              // before the orbit
                     {"516715231.5", -1415128, 358029111, -431691316, 123},  // compared
                     {"516715269", 6, 0, -499999980, kFill},                 // latitude warning, no ssha
                     {"516715394", 0, 0, 0, 0},                              // in the hole
                     {"NaN", 0, 0, 0, 0},                                    // not interpolated
                     {"516715269", 0, 0, kFill, 0},                          // no altitude
                     {"516715269", 0, 359999994, -500015000, 0},             // longitude, altitude warnings
                     {"516716000", 0, 0, 0, 0},                              // after the orbit
                 }),
                 dir.path() / "product.nc");
}

TEST(DiffsEndToEnd, ReportUnchangedAndOneRecordPerEpoch) {
  TempDir dir;
  write_inputs(dir);
  const ToolRun plain = run_quelmar({"-posvek", "orbit.pos", "-netcdf", "product.nc", "product.nc.cdl"}, dir.path());
  const ToolRun with =
      run_quelmar({"-posvek", "orbit.pos", "-netcdf", "product.nc", "-diffs", "d.nc"}, dir.path());
  EXPECT_EQ(with.out, plain.out);
  EXPECT_EQ(with.err, plain.err);
  EXPECT_EQ(with.status, 0);
  EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"orbit.pos", "product.nc", "product.nc.cdl", "d.nc"}));
  EXPECT_NE(std::filesystem::status(dir.path() / "d.nc").permissions() & std::filesystem::perms::group_read,
            std::filesystem::perms::none);  // not left private as a temporary is made

  EXPECT_EQ(read_values<signed char>(dir.path() / "d.nc", "epoch_status"),
            (std::vector<signed char>{1, 0, 0, 3, 4, 5, 0, 2}));
  EXPECT_EQ(read_values<signed char>(dir.path() / "d.nc", "warnings"),
            (std::vector<signed char>{0, 0, 1, 0, 0, 0, 6, 0}));
  // The altitude differences, printed as the report prints column 9.
  const std::vector<double> d = read_values<double>(dir.path() / "d.nc", "altitude_difference");
  std::string printed;
  for (const std::size_t i : {1, 2, 6}) {
    char text[32];
    std::snprintf(text, sizeof text, "  %12.6f  ", d[i]);
    printed = text;
    EXPECT_NE(plain.out.find(printed), std::string::npos) << printed;
  }
  EXPECT_EQ(d[0], NC_FILL_DOUBLE);
  EXPECT_EQ(d[5], NC_FILL_DOUBLE);
}

// The global attributes of the netCDF file `path` in their order: name and
// text (numbers as "(number)").
std::vector<std::pair<std::string, std::string>> global_texts(const std::filesystem::path& path) {
  std::vector<std::pair<std::string, std::string>> texts;
  int ncid = -1, count = 0;
  if (nc_open(path.c_str(), NC_NOWRITE, &ncid) != NC_NOERR) {
    ADD_FAILURE() << "cannot open " << path;
    return texts;
  }
  EXPECT_EQ(nc_inq_natts(ncid, &count), NC_NOERR);
  for (int i = 0; i < count; ++i) {
    char name[NC_MAX_NAME + 1] = {};
    nc_type type = NC_NAT;
    std::size_t length = 0;
    EXPECT_EQ(nc_inq_attname(ncid, NC_GLOBAL, i, name), NC_NOERR);
    EXPECT_EQ(nc_inq_att(ncid, NC_GLOBAL, name, &type, &length), NC_NOERR);
    std::string text = "(number)";
    if (type == NC_CHAR) {
      text.assign(length, '\0');
      EXPECT_EQ(nc_get_att_text(ncid, NC_GLOBAL, name, text.data()), NC_NOERR);
    }
    texts.emplace_back(name, text);
  }
  nc_close(ncid);
  return texts;
}

// The orbit's format, class and provenance, after the orbit file's name and
// at the end of the product's attributes: nothing of the provenance for a
// pos_vek file, one attribute a key for an SP3 file (its comment lines
// joined). The SP3 excerpt of 2008 meets no epoch of the 2016 product: the
// run compares nothing (status 3) and still writes the file.
TEST(DiffsEndToEnd, OrbitFormatClassAndProvenanceAsGlobalAttributes) {
  TempDir dir;
  write_inputs(dir);
  std::filesystem::copy_file(fixture_path("sp3/ja2_tai_20min.sp3"), dir.path() / "ja2.sp3");
  EXPECT_EQ(run_quelmar({"-posvek", "orbit.pos", "-netcdf", "product.nc", "-diffs", "p.nc"}, dir.path()).status, 0);
  EXPECT_EQ(run_quelmar({"-sp3", "ja2.sp3", "-netcdf", "product.nc", "-diffs", "s.nc"}, dir.path()).status, 3);
  using Texts = std::vector<std::pair<std::string, std::string>>;
  // The attributes from orbit_file to those of the estimates.
  auto orbit_part = [](const Texts& all) {
    Texts part;
    bool in = false;
    for (const auto& a : all) {
      if (a.first == "radial_bias_mm") break;
      in = in || a.first == "orbit_file";
      if (in && (a.first.starts_with("orbit_") || a.first == "product_file")) part.push_back(a);
    }
    return part;
  };
  EXPECT_EQ(orbit_part(global_texts(dir.path() / "p.nc")),
            (Texts{{"orbit_file", "orbit.pos"}, {"orbit_format", "posvek"}, {"orbit_class", "precise"},
                   {"product_file", "product.nc"}}));
  EXPECT_EQ(orbit_part(global_texts(dir.path() / "s.nc")),
            (Texts{{"orbit_file", "ja2.sp3"},
                   {"orbit_format", "sp3"},
                   {"orbit_class", "precise"},
                   {"product_file", "product.nc"},
                   {"orbit_provenance_data_used", "DORIS"},
                   {"orbit_provenance_coordinate_system", "ITR05"},
                   {"orbit_provenance_orbit_type", "FIT"},
                   {"orbit_provenance_agency", "LCA"},
                   {"orbit_provenance_comment", "CNES/CLS - TOULOUSE, FRANCE\nContact : Laurent SOUDARIN"}}));
}

struct RefusalCase {
  std::string name;
  std::vector<std::string> args;  // after the two inputs
  std::string err;
};

TEST(DiffsEndToEnd, RefusedOrUnwritableBeforeAnyWork) {
  const std::vector<RefusalCase> cases = {
      {"the orbit file", {"-diffs", "orbit.pos"}, "ERROR: Diffs file orbit.pos is an input file\n"},
      {"the product, spelt otherwise", {"-diffs", "./product.nc"}, "ERROR: Diffs file ./product.nc is an input file\n"},
      {"a missing folder", {"-diffs", "no/d.nc"}, "ERROR: Could not open diffs file no/d.nc\n"},
      {"a directory", {"-diffs", "."}, "ERROR: Could not open diffs file .\nHINT: . is a directory: -diffs takes a file\n"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_inputs(dir);
    const std::string orbit = read_file(dir.path() / "orbit.pos");
    std::vector<std::string> args = {"-posvek", "orbit.pos", "-netcdf", "product.nc", "product.nc.cdl"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = run_quelmar(args, dir.path());
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(read_file(dir.path() / "orbit.pos"), orbit);
    EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"orbit.pos", "product.nc", "product.nc.cdl"}));
  }
}

TEST(DiffsEndToEnd, FailedRunLeavesNoFile) {
  TempDir dir;
  write_inputs(dir);
  dir.write("broken.nc", "not a netCDF file\n");
  // A product that cannot be read (status 2), an orbit that cannot (status 1).
  const ToolRun product = run_quelmar({"-posvek", "orbit.pos", "-netcdf", "broken.nc", "-diffs", "d.nc"}, dir.path());
  EXPECT_EQ(product.status, 2);
  const ToolRun orbit = run_quelmar({"-posvek", "none.pos", "-netcdf", "product.nc", "-diffs", "d.nc"}, dir.path());
  EXPECT_EQ(orbit.status, 1);
  EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"orbit.pos", "product.nc", "product.nc.cdl", "broken.nc"}));
  // A report that cannot be written: the -diffs file is not finished either.
  const ToolRun full =
      run_quelmar({"-posvek", "orbit.pos", "-netcdf", "product.nc", "-diffs", "d.nc"}, dir.path(), "/dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"orbit.pos", "product.nc", "product.nc.cdl", "broken.nc"}));
}

// The chunks the file compresses decode to the very values that HDF5's own
// shuffle and deflate filters store when given them (the library's way of
// writing, kThroughFiltersVariable), every variable bit for bit, with the
// same report: on every outcome of an epoch, on the product fixture, and on
// generated products of several chunks (20 Hz, a last short chunk) and
// across the leap second at the end of 2016.
TEST(DiffsEndToEnd, ChunksDecodeToTheValuesTheLibrarysFiltersStore) {
  struct Case {
    std::string name;
    std::function<void(const TempDir&)> inputs;
  };
  std::vector<Case> cases = {
      {"every outcome", write_inputs},
      {"the product fixture",
       [](const TempDir& dir) {
         dir.write("orbit.pos", straight_orbit(first_records(12)));
         cdl_to_netcdf4(base_product(), dir.path() / "product.nc");
       }},
  };
#ifdef QUELMAR_SAMPLEGEN
  auto generated = [](std::vector<std::string> options) {
    return [options](const TempDir& dir) {
      std::vector<std::string> args = {"--orbit", "orbit.pos", "--product", "product.nc"};
      args.insert(args.end(), options.begin(), options.end());
      const ToolRun made = run_program(QUELMAR_SAMPLEGEN, args, dir.path());
      ASSERT_EQ(made.status, 0) << made.err;
    };
  };
  cases.push_back({"20 Hz, three chunks", generated({"--orbit-duration", "3600", "--rate", "20", "--product-start",
                                                   "1200", "--product-duration", "2000", "--outside", "7",
                                                   "--gap-start", "1500", "--gap-duration", "120"})});
  cases.push_back({"across a leap second", generated({"--date", "2016-12-31", "--orbit-duration", "172800", "--rate",
                                                    "10", "--product-start", "85800", "--product-duration", "1200"})});
#endif

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.inputs(dir);
    const ToolRun made = run_quelmar({"-posvek", "orbit.pos", "-netcdf", "product.nc", "-diffs", "made.nc"}, dir.path());
    setenv(kThroughFiltersVariable, "1", 1);
    const ToolRun filtered =
        run_quelmar({"-posvek", "orbit.pos", "-netcdf", "product.nc", "-diffs", "filtered.nc"}, dir.path());
    unsetenv(kThroughFiltersVariable);
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_EQ(filtered.status, 0) << filtered.err;
    EXPECT_EQ(made.out, filtered.out);
    expect_same_variables(dir.path() / "made.nc", dir.path() / "filtered.nc");
  }
}

}  // namespace
