// The ellipsoid of a run end to end: "-ellipsoid" by name and by numbers,
// over a stated ellipsoid (the same, or another with its warning), for a
// product that states none, and the refusal without it; what the summary
// and the -diffs file record of it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "product_inputs.hpp"
#include "run_tool.hpp"

namespace quelmar_test {
namespace {

// The base product's own ellipsoid line, WGS84.
const Edit kNoEllipsoid = {"  :ellipsoid_semi_major_axis = 6378137. ;\n", ""};

const std::string kNoEllipsoidRefused =
    "ERROR: The product states no reference ellipsoid (no global attribute ellipsoid_semi_major_axis): give it with "
    "-ellipsoid NAME (wgs84, grs80, topex) or -ellipsoid A,INVF (semi-major axis in m, inverse flattening)\n"
    "ERROR: quelmar could not process product.nc\n";

TEST(EllipsoidChoice, OptionNamesAndNumbersOverAStatedOrMissingEllipsoid) {
  TempDir dir;
  dir.write("orbit.pos", straight_orbit(first_records(12)));
  cdl_to_netcdf4(base_product(), dir.path() / "product.nc");
  const ToolRun base = run_quelmar({"-posvek", "orbit.pos", "-netcdf", "product.nc"}, dir.path());
  ASSERT_EQ(base.status, 0) << base.err;

  const std::string warning =
      "WARNING: The ellipsoid of -ellipsoid (6378136.3000 m, 1/f 298.257000000) replaces the one the product "
      "states (6378137.0000 m, 1/f 298.257223563)\n";
  struct Case {
    const char* name;
    bool states_ellipsoid;
    std::vector<std::string> option;
    bool same_report;   // the report of the product's own ellipsoid, byte for byte
    std::string err;    // standard error
    int status;
    const char* source;  // the summary's ellipsoid.source and .name (null: none)
    const char* ellipsoid_name;
  };
  const Case cases[] = {
      {"stated", true, {}, true, "", 0, "attribute", nullptr},
      {"the same by name", true, {"-ellipsoid", "wgs84"}, true, "", 0, "option", "wgs84"},
      {"the same by numbers", true, {"-ellipsoid", "6378137,298.257223563"}, true, "", 0, "option", nullptr},
      {"another", true, {"-ellipsoid", "topex"}, false, warning, 0, "option", "topex"},
      {"none stated", false, {}, false, kNoEllipsoidRefused, 2, nullptr, nullptr},
      {"none stated, given", false, {"-ellipsoid", "wgs84"}, true, "", 0, "option", "wgs84"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cdl_to_netcdf4(c.states_ellipsoid ? base_product() : edited(base_product(), {kNoEllipsoid}),
                   dir.path() / "product.nc");
    std::vector<std::string> args = {"-posvek", "orbit.pos", "-netcdf", "product.nc", "-summary", "s.json"};
    args.insert(args.end(), c.option.begin(), c.option.end());
    const ToolRun run = run_quelmar(args, dir.path());
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
    if (c.status == 2) {
      EXPECT_EQ(run.out, "*** SUCCESS reading pos-vek file. 12 records\n");
      continue;
    }
    // The other ellipsoid moves the heights by some 0.7 m: the report differs.
    EXPECT_EQ(run.out == base.out, c.same_report);
    const nlohmann::json ellipsoid = nlohmann::json::parse(read_file(dir.path() / "s.json"))["ellipsoid"];
    EXPECT_EQ(ellipsoid["source"], c.source);
    EXPECT_EQ(ellipsoid["name"], c.ellipsoid_name != nullptr ? nlohmann::json(c.ellipsoid_name) : nlohmann::json());
  }
}

TEST(EllipsoidChoice, TheDiffsFileRecordsWhereTheEllipsoidCameFrom) {
  TempDir dir;
  dir.write("orbit.pos", straight_orbit(first_records(12)));
  cdl_to_netcdf4(base_product(), dir.path() / "product.nc");
  const struct {
    std::vector<std::string> option;
    std::vector<std::string> attributes;  // as ncdump -h writes them
  } cases[] = {
      {{}, {":ellipsoid_source = \"attribute\" ;"}},
      {{"-ellipsoid", "grs80"}, {":ellipsoid_source = \"option\" ;", ":ellipsoid_name = \"grs80\" ;"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"-posvek", "orbit.pos", "-netcdf", "product.nc", "-diffs", "d.nc"};
    args.insert(args.end(), c.option.begin(), c.option.end());
    ASSERT_EQ(run_quelmar(args, dir.path()).status, 0);
    const ToolRun header = run_program(QUELMAR_NCDUMP, {"-h", (dir.path() / "d.nc").string()});
    for (const std::string& attribute : c.attributes) {
      EXPECT_NE(header.out.find(attribute), std::string::npos) << attribute << "\n" << header.out;
    }
    // Attributes alone name no ellipsoid.
    if (c.option.empty()) {
      EXPECT_EQ(header.out.find(":ellipsoid_name"), std::string::npos) << header.out;
    }
  }
}

}  // namespace
}  // namespace quelmar_test
