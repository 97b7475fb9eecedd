// Compressed orbit files and products, end to end: a compressed input
// gives the very report of its uncompressed text, whatever its name; a
// damaged stream ends the run with the reader's messages and status.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "gzip_bytes.hpp"
#include "product_inputs.hpp"
#include "run_tool.hpp"

namespace quelmar_test {
namespace {

// `bytes` in two gzip members, split at `at`, as `cat a.gz b.gz` makes them.
std::string gzip_two_members(const std::string& bytes, std::size_t at) {
  return gzip(bytes.substr(0, at)) + gzip(bytes.substr(at));
}

// A gzip member's last 8 bytes are its trailer: the CRC-32 of the
// uncompressed bytes, then their length.
constexpr std::size_t kTrailerBytes = 8;

// `packed` with the byte at `at` changed.
std::string flipped(std::string packed, std::size_t at) {
  packed[at] = static_cast<char>(packed[at] ^ 0x01);
  return packed;
}

// The base product and the straight-line orbit, as files.
struct Inputs {
  TempDir dir;
  std::string orbit = straight_orbit(first_records(12));
  std::string product;  // the netCDF-4 file's bytes

  Inputs() {
    cdl_to_netcdf4(base_product(), dir.path() / "plain.nc");
    product = read_file(dir.path() / "plain.nc");
  }
  ToolRun run(const std::string& orbit_name, const std::string& orbit_bytes, const std::string& product_name,
              const std::string& product_bytes) const {
    dir.write(orbit_name, orbit_bytes);
    dir.write(product_name, product_bytes);
    return run_quelmar({"-posvek", orbit_name, "-netcdf", product_name}, dir.path());
  }
};

TEST(CompressedInputs, GiveTheReportOfTheirUncompressedContent) {
  const Inputs in;
  const ToolRun plain = in.run("orbit.pos", in.orbit, "product.nc", in.product);
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(plain.err, "");

  struct Case {
    const char* name;
    std::string orbit;
    std::string product;
  };
  const std::vector<Case> cases = {
      {"both compressed", gzip(in.orbit), gzip(in.product)},
      {"compressed product only", in.orbit, gzip(in.product)},
      {"product in two members", in.orbit, gzip_two_members(in.product, in.product.size() / 3)},
      {"orbit in two members", gzip_two_members(in.orbit, 100), in.product},
      {"bytes after the last member are ignored", gzip(in.orbit) + "not gzip",
       gzip(in.product) + std::string(512, '\0')},
  };
  for (const Case& c : cases) {
    // Names without ".gz": the content decides.
    const ToolRun run = in.run("orbit.pos", c.orbit, "product.nc", c.product);
    EXPECT_EQ(run.out, plain.out) << c.name;
    EXPECT_EQ(run.err, "") << c.name;
    EXPECT_EQ(run.status, 0) << c.name;
  }
}

// The other compressions of orbit archives (Unix compress's .Z above all)
// are read through libarchive, to the same report.
TEST(CompressedInputs, PosvekOrbitOfEveryCompressionGivesTheSameReport) {
  const Inputs in;
  const ToolRun plain = in.run("orbit.pos", in.orbit, "product.nc", in.product);
  ASSERT_EQ(plain.status, 0) << plain.err;
  for (const char* packer : {"compress", "bzip2", "xz"}) {
    // The packed file's name says nothing: the content decides.
    const ToolRun packed =
        run_program("/bin/sh", {"-c", std::string(packer) + " -c orbit.pos > orbit.packed"}, in.dir.path());
    ASSERT_EQ(packed.status, 0) << packer << ": " << packed.err;
    const ToolRun run = run_quelmar({"-posvek", "orbit.packed", "-netcdf", "product.nc"}, in.dir.path());
    EXPECT_EQ(run.out, plain.out) << packer;
    EXPECT_EQ(run.err, "") << packer;
    EXPECT_EQ(run.status, 0) << packer;
  }
}

// Every compression the orbit readers take, and a zip archive of the one
// file, reads to the same report for a product, a pos_vek orbit and an SP3
// orbit alike.
TEST(CompressedInputs, EveryInputOfEveryCompressionGivesTheSameReport) {
  const Inputs in;
  std::filesystem::copy_file(fixture_path("sp3/ja2_tai_20min.sp3"), in.dir.path() / "orbit.sp3");
  const ToolRun posvek = in.run("orbit.pos", in.orbit, "product.nc", in.product);
  const ToolRun sp3 = run_quelmar({"-sp3", "orbit.sp3", "-netcdf", "product.nc"}, in.dir.path());
  ASSERT_EQ(posvek.status, 0) << posvek.err;
  ASSERT_EQ(sp3.status, 3) << sp3.err;  // another day's orbit: a report all the same
  for (const std::string packer : {"compress -c", "bzip2 -c", "xz -c", "zip -q -"}) {
    const ToolRun packed = run_program(
        "/bin/sh",
        {"-c", packer + " product.nc > p.packed && " + packer + " orbit.pos > o.packed && " + packer +
                   " orbit.sp3 > s.packed"},
        in.dir.path());
    ASSERT_EQ(packed.status, 0) << packer << ": " << packed.err;
    for (const auto& [args, plain] :
         {std::pair{std::vector<std::string>{"-posvek", "o.packed", "-netcdf", "p.packed"}, posvek},
          std::pair{std::vector<std::string>{"-sp3", "s.packed", "-netcdf", "p.packed"}, sp3}}) {
      const ToolRun run = run_quelmar(args, in.dir.path());
      EXPECT_EQ(run.out, plain.out) << packer << " " << args[0];
      EXPECT_EQ(run.err, plain.err) << packer << " " << args[0];
      EXPECT_EQ(run.status, plain.status) << packer << " " << args[0];
    }
  }
}

// A product compressed otherwise than with gzip whose stream cannot be read
// whole: libarchive's reason, and the line naming the file.
TEST(CompressedInputs, DamagedProductOfOtherCompressionsEndsTheRunWithStatus2) {
  const Inputs in;
  in.dir.write("product.nc", in.product);
  in.dir.write("other.nc", in.product);
  const struct {
    const char* pack;  // a shell command writing product.packed
    std::string first_error;
  } cases[] = {
      {"xz -c product.nc | head -c 600 > product.packed",
       "ERROR: Could not read the xz stream: Lzma library error:  No progress is possible\n"},
      {"bzip2 -c product.nc | head -c 600 > product.packed",
       "ERROR: Could not read the bzip2 stream: truncated bzip2 input\n"},
      {"zip -q product.packed product.nc other.nc",
       "ERROR: Zip archive product.packed holds 2 members, none ending in .EOF (product.nc, other.nc): give the "
       "product file itself\n"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(in.dir.path() / "product.packed");
    ASSERT_EQ(run_program("/bin/sh", {"-c", c.pack}, in.dir.path()).status, 0) << c.pack;
    in.dir.write("orbit.pos", in.orbit);
    const ToolRun run = run_quelmar({"-posvek", "orbit.pos", "-netcdf", "product.packed"}, in.dir.path());
    EXPECT_EQ(run.out, "*** SUCCESS reading pos-vek file. 12 records\n") << c.pack;
    EXPECT_EQ(run.err, c.first_error + "ERROR: quelmar could not process product.packed\n") << c.pack;
    EXPECT_EQ(run.status, 2) << c.pack;
  }
}

TEST(CompressedInputs, DamagedProductStreamEndsTheRunWithStatus2) {
  const Inputs in;
  const std::string packed = gzip(in.product);
  const std::string not_netcdf = std::string(2000, 'x');
  const std::string orbit_read = "*** SUCCESS reading pos-vek file. 12 records\n";
  const std::string refused = "ERROR: quelmar could not process product.nc.gz\n";

  struct Case {
    const char* name;
    std::string bytes;
    std::string first_error;
  };
  const std::vector<Case> cases = {
      {"cut in half", packed.substr(0, packed.size() / 2), "ERROR: Truncated gzip stream\n"},
      {"trailer missing", packed.substr(0, packed.size() - kTrailerBytes), "ERROR: Truncated gzip stream\n"},
      {"header only", packed.substr(0, 10), "ERROR: Truncated gzip stream\n"},
      {"second member cut short", packed + packed.substr(0, 40), "ERROR: Truncated gzip stream\n"},
      {"wrong CRC-32", flipped(packed, packed.size() - kTrailerBytes),
       "ERROR: Corrupt gzip stream: incorrect data check\n"},
      {"wrong length", flipped(packed, packed.size() - 1), "ERROR: Corrupt gzip stream: incorrect length check\n"},
      {"unknown compression method", flipped(packed, 2), "ERROR: Corrupt gzip stream: unknown compression method\n"},
      // A sound stream whose content the library refuses: its own message.
      {"compressed text", gzip(not_netcdf), "ERROR: NetCDF: Unknown file format\n"},
  };
  for (const Case& c : cases) {
    const ToolRun run = in.run("orbit.pos", in.orbit, "product.nc.gz", c.bytes);
    EXPECT_EQ(run.out, orbit_read) << c.name;
    EXPECT_EQ(run.err, c.first_error + refused) << c.name;
    EXPECT_EQ(run.status, 2) << c.name;
  }
}

TEST(CompressedInputs, DamagedOrbitStreamIsAReadError) {
  const Inputs in;
  const std::string packed = gzip(in.orbit);
  const std::string refused =
      "ERROR: Read error in file orbit.pos.gz\n"
      "ERROR: Could not read file orbit.pos.gz\n"
      "HINT: The gzip stream of orbit.pos.gz ends early or is damaged (cut short in a download or a copy?): "
      "fetch the file again\n";
  for (const std::string& bytes : {packed.substr(0, packed.size() / 2), packed.substr(0, packed.size() - 1),
                                   flipped(packed, packed.size() - kTrailerBytes)}) {
    const ToolRun run = in.run("orbit.pos.gz", bytes, "product.nc", in.product);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, refused);
    EXPECT_EQ(run.status, 1);
  }
}

// The same for the streams libarchive reads, with its reason, and the
// stream named in the hint.
TEST(CompressedInputs, CutOrbitStreamOfOtherCompressionsIsAReadErrorWithItsReason) {
  const Inputs in;
  in.dir.write("orbit.pos", in.orbit);
  const struct {
    const char* packer;
    const char* name;
    std::string reason;
  } cases[] = {
      {"xz", "xz", "Lzma library error:  No progress is possible"},
      {"bzip2", "bzip2", "truncated bzip2 input"},
  };
  for (const auto& c : cases) {
    const std::string pack = std::string(c.packer) + " -c orbit.pos | head -c 100 > orbit.cut";
    ASSERT_EQ(run_program("/bin/sh", {"-c", pack}, in.dir.path()).status, 0) << pack;
    in.dir.write("product.nc", in.product);
    const ToolRun run = run_quelmar({"-posvek", "orbit.cut", "-netcdf", "product.nc"}, in.dir.path());
    EXPECT_EQ(run.out, "") << c.packer;
    EXPECT_EQ(run.err, "ERROR: Read error in file orbit.cut: " + c.reason +
                           "\nERROR: Could not read file orbit.cut\nHINT: The " + c.name +
                           " stream of orbit.cut ends early or is damaged (cut short in a download or a copy?): "
                           "fetch the file again\n")
        << c.packer;
    EXPECT_EQ(run.status, 1) << c.packer;
  }
}

}  // namespace
}  // namespace quelmar_test
