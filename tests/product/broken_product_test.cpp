// Realistic broken products, end to end: truncated files, netCDF-3 files,
// variables of other types than the layout's, packed values at the limits of
// 32 bits, a time dimension claiming billions of epochs, attributes of the
// wrong type or value. Each is made at test time (from CDL with ncgen, or
// through the netCDF library) and run through the real executable with the
// clean orbit of tests/fixtures/broken/; whole standard output, standard
// error and exit status are compared.
//
// The library converts what the reader asks for: any integer type into the
// packed int32 values exactly, or with its range error when a value does not
// fit. Packed values of any other type are refused: floating-point ones
// since the library would truncate them without a word, text since it is
// no number.
#include <gtest/gtest.h>
#include <netcdf.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "gzip_bytes.hpp"
#include "product_inputs.hpp"
#include "run_tool.hpp"

namespace quelmar_test {
namespace {

namespace fs = std::filesystem;

const std::string kOrbitRead = "*** SUCCESS reading pos-vek file. 16 records\n";
const std::string kCouldNotProcess = "ERROR: quelmar could not process product.nc\n";

// Writes a product file at the path it is given.
using Maker = std::function<void(const fs::path&)>;

// Runs the tool on the clean orbit and the product `make` writes.
ToolRun run_on(const Maker& make) {
  TempDir dir;
  fs::copy_file(fixture_path("broken/orbit.pos"), dir.path() / "orbit.pos");
  make(dir.path() / "product.nc");
  return run_quelmar({"-posvek", "orbit.pos", "-netcdf", "product.nc"}, dir.path());
}

// The base product with `edits`, as netCDF-4.
Maker with_edits(std::vector<Edit> edits) {
  return [edits](const fs::path& p) { cdl_to_netcdf4(edited(base_product(), edits), p); };
}

// The base product truncated to `keep(size)` bytes.
Maker truncated(std::function<std::uintmax_t(std::uintmax_t)> keep) {
  return [keep](const fs::path& p) {
    cdl_to_netcdf4(base_product(), p);
    fs::resize_file(p, keep(fs::file_size(p)));
  };
}

// The product without groups (tests/fixtures/broken/flat_product.cdl) in the
// file format `kind` of ncgen's -k option.
Maker flat(const std::string& kind) {
  return [kind](const fs::path& p) {
    const ToolRun r = run_program(QUELMAR_NCGEN, {"-k", kind, "-o", p.string(), fixture_path("broken/flat_product.cdl").string()});
    ASSERT_EQ(r.status, 0) << r.err;
  };
}

// The fixture `name`, as it is or gzip-compressed.
Maker copy_of(const std::string& name, bool compressed) {
  return [name, compressed](const fs::path& p) {
    const std::string bytes = read_fixture(name);
    if (!compressed) {
      std::ofstream(p, std::ios::binary) << bytes;
      return;
    }
    z_stream z{};
    ASSERT_EQ(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string packed(deflateBound(&z, bytes.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = static_cast<uInt>(packed.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    packed.resize(z.total_out);
    deflateEnd(&z);
    std::ofstream(p, std::ios::binary) << packed;
  };
}

// A netCDF-4 product of the base layout whose fixed "time" dimension claims
// `epochs` epochs; no values are written (chunked storage allocates nothing
// for them), so the file stays small.
Maker claiming(std::size_t epochs) {
  return [epochs](const fs::path& p) {
    int root, data, ku, time, var;
    ASSERT_EQ(nc_create(p.c_str(), NC_NETCDF4 | NC_CLOBBER, &root), NC_NOERR);
    const double a = 6378137.0, f = 0.0033528106647474805;
    ASSERT_EQ(nc_put_att_double(root, NC_GLOBAL, "ellipsoid_semi_major_axis", NC_DOUBLE, 1, &a), NC_NOERR);
    ASSERT_EQ(nc_put_att_double(root, NC_GLOBAL, "ellipsoid_flattening", NC_DOUBLE, 1, &f), NC_NOERR);
    ASSERT_EQ(nc_def_grp(root, "data_01", &data), NC_NOERR);
    ASSERT_EQ(nc_def_grp(data, "ku", &ku), NC_NOERR);
    ASSERT_EQ(nc_def_dim(data, "time", epochs, &time), NC_NOERR);
    const std::size_t chunk = 4096;
    for (const char* name : {"time_tai", "latitude", "longitude", "altitude"}) {
      ASSERT_EQ(nc_def_var(data, name, name[0] == 't' ? NC_DOUBLE : NC_INT, 1, &time, &var), NC_NOERR);
      ASSERT_EQ(nc_def_var_chunking(data, var, NC_CHUNKED, &chunk), NC_NOERR);
    }
    ASSERT_EQ(nc_def_var(ku, "ssha", NC_INT, 1, &time, &var), NC_NOERR);
    ASSERT_EQ(nc_def_var_chunking(ku, var, NC_CHUNKED, &chunk), NC_NOERR);
    ASSERT_EQ(nc_close(root), NC_NOERR);
    EXPECT_LT(fs::file_size(p), 100000u);
  };
}

std::string library_error(int status) { return std::string("ERROR: ") + nc_strerror(status) + "\n"; }

// The line that names the item being read, as a path in the file.
std::string reading(const std::string& item) { return "ERROR: While reading " + item + "\n"; }

// A fault of the library while it opens the file, and the item it names.
const std::string kDamagedHeader =
    library_error(NC_EHDFERR) + reading("the file's header (its groups, variables and attributes)");

struct RefusedProduct {
  const char* name;
  Maker make;
  std::string error;  // the line before "could not process"
  std::string after = {};  // the lines after it
};

// The line after a fault of a missing item of a file read as the grouped layout.
const std::string kGroupedHint =
    "ERROR: Read as a grouped product (no other layout's signature); quelmar reads the layouts sentinel3 "
    "(variable time_01), cryosat (variable time_cor_01), jason (variable time), grouped (group data_01); -layout NAME "
    "chooses one\n";

void PrintTo(const RefusedProduct& c, std::ostream* os) { *os << c.name; }

class RefusedBrokenProducts : public ::testing::TestWithParam<RefusedProduct> {};

TEST_P(RefusedBrokenProducts, EndWithTheirMessageAndStatus2) {
  const RefusedProduct& c = GetParam();
  const ToolRun run = run_on(c.make);
  EXPECT_EQ(run.out, kOrbitRead);
  EXPECT_EQ(run.err, c.error + kCouldNotProcess + c.after);
  EXPECT_EQ(run.status, 2);
}

// A file cut short, of either format, compressed or not, is told so by the
// bytes its header states against those it holds, with the hint to fetch it
// again; a sound compressed stream of a cut file gets the same line.
TEST(BrokenProducts, CutFilesAreCalledCut) {
  TempDir dir;
  cdl_to_netcdf4(base_product(), dir.path() / "netcdf4.nc");
  const std::string netcdf4 = read_file(dir.path() / "netcdf4.nc");
  const std::string netcdf3 = read_fixture("product/ja1_gdr_e_cut.nc");
  const std::string hint =
      "HINT: product.nc ends before the data its header describes (cut short in a download or a copy?): fetch the "
      "file again\n";
  const struct {
    const char* name;
    std::string content;  // the file's bytes, or its uncompressed content
    std::size_t stated;   // the bytes its header states
    bool compressed;      // written as a gzip stream
  } cases[] = {
      {"netCDF-4 cut in the signature", netcdf4.substr(0, 4), 8, false},
      {"netCDF-4 of the signature alone", netcdf4.substr(0, 8), 9, false},  // the superblock's version byte
      {"netCDF-4 cut at 512 bytes", netcdf4.substr(0, 512), netcdf4.size(), false},
      {"netCDF-4 cut in half", netcdf4.substr(0, netcdf4.size() / 2), netcdf4.size(), false},
      {"netCDF-4 without its last byte", netcdf4.substr(0, netcdf4.size() - 1), netcdf4.size(), false},
      {"netCDF-3 cut in half", netcdf3.substr(0, netcdf3.size() / 2), netcdf3.size(), false},
      {"netCDF-3 without its last byte", netcdf3.substr(0, netcdf3.size() - 1), netcdf3.size(), false},
      {"netCDF-3 cut in its header", netcdf3.substr(0, 100), 104, false},  // inside the field at 100
      {"gzip stream of a cut netCDF-4 file", netcdf4.substr(0, netcdf4.size() / 2), netcdf4.size(), true},
  };
  dir.write("orbit.pos", read_fixture("broken/orbit.pos"));
  for (const auto& c : cases) {
    dir.write("product.nc", c.compressed ? gzip(c.content) : c.content);
    const ToolRun run = run_quelmar({"-posvek", "orbit.pos", "-netcdf", "product.nc"}, dir.path());
    EXPECT_EQ(run.out, kOrbitRead) << c.name;
    EXPECT_EQ(run.err, "ERROR: The file holds " + std::to_string(c.content.size()) +
                           " bytes, but its header states at least " +
                           std::to_string(c.stated) + ": it is cut short\n" + kCouldNotProcess +
                           (c.compressed ? "" : hint))
        << c.name;
    EXPECT_EQ(run.status, 2) << c.name;
  }
}

const std::string kIntegerType = " must be of an integer type\n";

INSTANTIATE_TEST_SUITE_P(
    Product, RefusedBrokenProducts,
    ::testing::Values(
        // Cut short by a transfer: within the 8-byte signature the file is
        // no known format; past it, HDF5 finds the file shorter than its
        // superblock says.
        RefusedProduct{"Empty", truncated([](std::uintmax_t) { return 0; }), library_error(NC_ENOTNC)},

        // Files without groups, so without "data_01": netCDF-3 (classic,
        // 64-bit offset, CDF-5), refused before the library reads them;
        // netCDF-4 in the classic model, and netCDF-4 with everything in the
        // root group.
        RefusedProduct{"NetCdf3Classic", flat("nc3"), library_error(NC_ENOTNC4)},
        RefusedProduct{"NetCdf3With64BitOffsets", flat("nc6"), library_error(NC_ENOTNC4)},
        RefusedProduct{"NetCdf3Cdf5", flat("nc5"), library_error(NC_ENOTNC4)},
        // A netCDF-3 header (fuzzer-made) whose first variable has type 0:
        // the library's parser divides by its size, zero, and the process
        // died of SIGFPE. Compressed, it reaches the parser from memory.
        RefusedProduct{"DamagedNetCdf3Header", copy_of("broken/damaged_netcdf3.nc", false), library_error(NC_ENOTNC4)},
        RefusedProduct{"DamagedNetCdf3HeaderCompressed", copy_of("broken/damaged_netcdf3.nc", true),
                       library_error(NC_ENOTNC4)},
        RefusedProduct{"NetCdf4ClassicModel", flat("nc7"), library_error(NC_ENOGRP) + reading("group data_01"), kGroupedHint},
        RefusedProduct{"NetCdf4WithoutGroups", flat("nc4"), library_error(NC_ENOGRP) + reading("group data_01"), kGroupedHint},

        // Packed values in floating-point variables, even whole ones.
        RefusedProduct{"DoubleLatitude", with_edits({{"int latitude(time)", "double latitude(time)"}}),
                       "ERROR: Variable latitude" + kIntegerType + reading("variable data_01/latitude")},
        RefusedProduct{"FloatAltitude", with_edits({{"int altitude(time)", "float altitude(time)"},
                                                    {"altitude:_FillValue = 2147483647", "altitude:_FillValue = 1.e+37f"}}),
                       "ERROR: Variable altitude" + kIntegerType + reading("variable data_01/altitude")},
        RefusedProduct{"DoubleSshaInMetres",
                       with_edits({{"int ssha(time)", "double ssha(time)"},
                                   {"ssha:scale_factor = 0.001", "ssha:scale_factor = 1."},
                                   {"ssha:_FillValue = 2147483647", "ssha:_FillValue = 9.96920996838687e+36"},
                                   {"ssha = 123, -45, 0, 67, -201, 12", "ssha = 0.123, -0.045, 0, 0.067, -0.201, 0.012"}}),
                       "ERROR: Variable ssha" + kIntegerType + reading("variable data_01/ku/ssha")},
        // Nor text.
        RefusedProduct{"CharLatitude",
                       with_edits({{"int latitude(time)", "char latitude(time)"},
                                   {"latitude = -1415128, -858945, 0, 519240, 1433965, 1942067", "latitude = \"abcdef\""}}),
                       "ERROR: Variable latitude" + kIntegerType + reading("variable data_01/latitude")},
        RefusedProduct{"StringSsha",
                       with_edits({{"int ssha(time)", "string ssha(time)"},
                                   {"ssha:_FillValue = 2147483647", "ssha:_FillValue = \"\""},
                                   {"ssha = 123, -45, 0, 67, -201, 12", "ssha = \"1\", \"2\", \"3\", \"4\", \"5\", \"6\""}}),
                       "ERROR: Variable ssha" + kIntegerType + reading("variable data_01/ku/ssha")},
        // Wider integers convert while their values fit 32 bits.
        RefusedProduct{"Int64AltitudeBeyond32Bits",
                       with_edits({{"int altitude(time)", "int64 altitude(time)"},
                                   {"altitude:_FillValue = 2147483647", "altitude:_FillValue = 2147483647LL"},
                                   {"-371218056", "-3371218056"}}),
                       library_error(NC_ERANGE) + reading("variable data_01/altitude")},
        RefusedProduct{"UnsignedSshaBeyond32Bits",
                       with_edits({{"int ssha(time)", "uint ssha(time)"},
                                   {"ssha:_FillValue = 2147483647", "ssha:_FillValue = 2147483647U"},
                                   {"ssha = 123, -45, 0, 67, -201, 12", "ssha = 123, 45, 0, 67, 4294967294, 12"}}),
                       library_error(NC_ERANGE) + reading("variable data_01/ku/ssha")},
        RefusedProduct{"Int64FillValueBeyond32Bits",
                       with_edits({{"int altitude(time)", "int64 altitude(time)"},
                                   {"altitude:_FillValue = 2147483647", "altitude:_FillValue = 9223372036854775807LL"}}),
                       library_error(NC_ERANGE) + reading("attribute data_01/altitude:_FillValue")},

        // Attributes of the wrong type or value.
        RefusedProduct{"StringScaleFactor",
                       with_edits({{"latitude:scale_factor = 1.e-06", "string latitude:scale_factor = \"1e-6\""}}),
                       library_error(NC_EBADTYPE) + reading("attribute data_01/latitude:scale_factor")},
        RefusedProduct{"NanScaleFactor", with_edits({{"latitude:scale_factor = 1.e-06", "latitude:scale_factor = NaN"}}),
                       "ERROR: Invalid packing attribute latitude:scale_factor = nan\n"},
        RefusedProduct{"InfiniteOffset", with_edits({{"add_offset = 1300000.", "add_offset = Infinity"}}),
                       "ERROR: Invalid packing attribute altitude:add_offset = inf\n"},
        RefusedProduct{"NegativeInfiniteSshaScale",
                       with_edits({{"ssha:scale_factor = 0.001", "ssha:scale_factor = -Infinity"}}),
                       "ERROR: Invalid packing attribute ssha:scale_factor = -inf\n"},

        // Billions of epochs claimed by a fixed dimension, none written.
        RefusedProduct{"ThreeBillionEpochs", claiming(3000000000u),
                       "ERROR: Could not allocate memory for 3000000000 epochs\n"}),
    [](const ::testing::TestParamInfo<RefusedProduct>& info) { return std::string(info.param.name); });

// Products of other integer types that hold the same values: read exactly,
// the report is that of the base product (or of one with the same values).
struct AcceptedProduct {
  const char* name;
  Maker make;
  Maker same_as;
};
void PrintTo(const AcceptedProduct& c, std::ostream* os) { *os << c.name; }

class AcceptedBrokenProducts : public ::testing::TestWithParam<AcceptedProduct> {};

TEST_P(AcceptedBrokenProducts, ReportAsTheProductOfTheSameValues) {
  const AcceptedProduct& c = GetParam();
  const ToolRun run = run_on(c.make);
  const ToolRun expected = run_on(c.same_as);
  EXPECT_EQ(expected.status, 0) << expected.err;
  EXPECT_EQ(run.out, expected.out);
  EXPECT_EQ(run.err, expected.err);
  EXPECT_EQ(run.status, expected.status);
}

const std::string kWholeSeconds = "516715231, 516715246, 516715269, 516715282, 516715307, 516715320";

INSTANTIATE_TEST_SUITE_P(
    Product, AcceptedBrokenProducts,
    ::testing::Values(
        AcceptedProduct{"ShortSsha",
                        with_edits({{"int ssha(time)", "short ssha(time)"},
                                    {"ssha:_FillValue = 2147483647", "ssha:_FillValue = -32767s"}}),
                        with_edits({})},
        AcceptedProduct{"Int64AltitudeWithin32Bits",
                        with_edits({{"int altitude(time)", "int64 altitude(time)"},
                                    {"altitude:_FillValue = 2147483647", "altitude:_FillValue = 2147483647LL"}}),
                        with_edits({})},
        AcceptedProduct{"Int64Time",
                        with_edits({{"double time_tai(time)", "int64 time_tai(time)"},
                                    {"516715231.5, 516715246.25, 516715269, 516715282.75, 516715307, 516715320.5",
                                     kWholeSeconds}}),
                        with_edits({{"516715231.5, 516715246.25, 516715269, 516715282.75, 516715307, 516715320.5",
                                     kWholeSeconds}})}),
    [](const ::testing::TestParamInfo<AcceptedProduct>& info) { return std::string(info.param.name); });

// Packed values at the limits of 32 bits: each epoch but one has one of
// them, and is compared, warned about or skipped as that value says.
TEST(BrokenProduct, PackedValuesAtThe32BitLimits) {
  const ToolRun run = run_on(with_edits({
      {"latitude = -1415128,", "latitude = -2147483648,"},                  // epoch 0: -2147.483648 deg
      {"longitude = 358029111, 358804029,", "longitude = 358029111, 2147483647,"},  // epoch 1: 2147.483647 deg
      {"altitude = -431691316, -474852253, -500000000, -490812662,",
       "altitude = -431691316, -474852253, -2147483648, 2147483647,"},  // epoch 2: lowest; epoch 3: the fill value
      {"ssha = 123, -45, 0, 67, -201, 12", "ssha = 123, -45, 0, 67, -2147483648, 2147483647"},  // epoch 4: lowest; 5: fill
  }));
  const std::string kLatitude = "WARNING: Latitude from interpolated orbit and on product different by more than 5e-6 deg at ttai = ";
  const std::string kLongitude = "WARNING: Longitude from interpolated orbit and on product different by more than 5e-6 deg at ttai = ";
  const std::string kAltitude = "WARNING: Altitude from interpolated orbit and on product different by more than 1 m at ttai = ";
  EXPECT_EQ(run.out,
            kOrbitRead + kLatitude + "516715231.500000\n" +
                "     0    516715231.500000  -2147.483648    358.029111      1256830.868     -1.415128    358.029111      "
                "1256830.865     -0.003128      0.123000      0.119872\n" +
                kLongitude + "516715246.250000\n" +
                "     1    516715246.250000     -0.858945   2147.483647      1252514.775     -0.858945    358.804029      "
                "1252514.776      0.001152     -0.045000     -0.043848\n" +
                kAltitude + "516715269.000000\n" +
                "     2    516715269.000000      0.000000      0.000000      1085251.635      0.000000      0.000000      "
                "1250000.000  164748.364800      0.000000  164748.364800\n"
                "WARNING: Altitude missing on product at ttai = 516715282.750000\n"
                "     4    516715307.000000      1.433965      1.997146      1257014.149      1.433965      1.997146      "
                "1257014.152      0.002506  -2147483.648000  -2147483.645494\n"
                "     5    516715320.500000      1.942067      2.705742      1262878.194      1.942067      2.705742      "
                "1262878.194     -0.000756  9999999999.000000  9999999999.000000\n"
                // 164748.3648 m over five compared epochs, the rest millimetres.
                "*** SUCCESS interpolating netCDF file. RMS of orbit difference = 73677708.574946 mm!\n");
  // An RMS of 74 km is no orbit's error: the report stands, with the warning.
  EXPECT_EQ(run.err,
            "WARNING: The RMS of the altitude differences, 73677.709 m, is beyond any orbit's error (1000 m): most "
            "likely the orbit is another satellite's, or the product's or the orbit's times are wrong\n");
  EXPECT_EQ(run.status, 4);
}

}  // namespace
}  // namespace quelmar_test
