// The netCDF classic header check: sound files the netCDF library writes
// (CDF-1 and CDF-2, record and non-record variables, every type, attributes
// of every type, the Jason-1 fixture) pass; a table of damaged headers, each
// made by patching bytes of the sound file, the damaged fixture and
// truncated files, each gives its fault.
#include "product/classic_header.hpp"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "run_tool.hpp"

namespace quelmar_test {
namespace {

using Bytes = std::string;

void ok(int status) { ASSERT_EQ(status, NC_NOERR) << nc_strerror(status); }

// The bytes of the file the library writes with `mode` (kCdf1 or
// kCdf2) when `define` has defined it and `fill` has written it.
Bytes written(int mode, const std::function<void(int)>& define, const std::function<void(int)>& fill) {
  const TempDir dir;
  const std::string path = (dir.path() / "sound.nc").string();
  int nc = -1;
  ok(nc_create(path.c_str(), mode | NC_CLOBBER, &nc));
  define(nc);
  ok(nc_enddef(nc));
  fill(nc);
  ok(nc_close(nc));
  return read_file(path);
}

int def_var(int nc, const char* name, nc_type type, std::initializer_list<int> dims) {
  int var = -1;
  const std::vector<int> ids(dims);
  ok(nc_def_var(nc, name, type, static_cast<int>(ids.size()), ids.data(), &var));
  return var;
}

// Three values of `type` as an attribute `name` of `var` (text: "abcde").
void put_att(int nc, int var, const char* name, nc_type type) {
  const double values[] = {1.5, -2.0, 3.0};
  if (type == NC_CHAR) {
    ok(nc_put_att_text(nc, var, name, 5, "abcde"));
  } else {
    ok(nc_put_att_double(nc, var, name, type, 3, values));
  }
}

// The creation modes of the two formats.
constexpr int kCdf1 = 0;
constexpr int kCdf2 = NC_64BIT_OFFSET;

constexpr nc_type kTypes[] = {NC_BYTE, NC_CHAR, NC_SHORT, NC_INT, NC_FLOAT, NC_DOUBLE};
constexpr std::size_t kRecords = 3;
constexpr std::size_t kMeasInd = 3;  // odd: byte, char and short slabs need padding

// The sound file every damaged one is patched from. Dimensions time (the
// record dimension) and meas_ind (3); global attributes of every type;
// variables, in this order:
//   cube(meas_ind, meas_ind, meas_ind) byte, lat(time) int, lon(time) int,
//   surf(meas_ind) byte (none of these four with attributes),
//   time(time) double with units,
//   then for every type T: rec_T(time, meas_ind) and fix_T(meas_ind), each
//   with an attribute att_T of its type;
// and kRecords records written.
Bytes sound_file(int mode) {
  return written(
      mode,
      [](int nc) {
        int time = -1, meas = -1;
        ok(nc_def_dim(nc, "time", NC_UNLIMITED, &time));
        ok(nc_def_dim(nc, "meas_ind", kMeasInd, &meas));
        for (const nc_type t : kTypes) put_att(nc, NC_GLOBAL, ("g_" + std::to_string(t)).c_str(), t);
        def_var(nc, "cube", NC_BYTE, {meas, meas, meas});
        def_var(nc, "lat", NC_INT, {time});
        def_var(nc, "lon", NC_INT, {time});
        def_var(nc, "surf", NC_BYTE, {meas});
        const int t = def_var(nc, "time", NC_DOUBLE, {time});
        ok(nc_put_att_text(nc, t, "units", 5, "s2000"));
        for (const nc_type type : kTypes) {
          const std::string suffix = std::to_string(type);
          put_att(nc, def_var(nc, ("rec_" + suffix).c_str(), type, {time, meas}), ("att_" + suffix).c_str(), type);
          put_att(nc, def_var(nc, ("fix_" + suffix).c_str(), type, {meas}), ("att_" + suffix).c_str(), type);
        }
      },
      [](int nc) {
        int var = -1;
        ok(nc_inq_varid(nc, "time", &var));
        const double times[kRecords] = {0.0, 1.0, 2.0};
        const std::size_t start[] = {0}, count[] = {kRecords};
        ok(nc_put_vara_double(nc, var, start, count, times));
      });
}

// A file of one record variable of short with three values a record, whose
// records (6 bytes) follow each other unpadded; 5 records.
Bytes single_record_variable() {
  return written(
      kCdf1,
      [](int nc) {
        int time = -1, n = -1;
        ok(nc_def_dim(nc, "time", NC_UNLIMITED, &time));
        ok(nc_def_dim(nc, "n", 3, &n));
        def_var(nc, "s", NC_SHORT, {time, n});
      },
      [](int nc) {
        const short values[15] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        const std::size_t start[] = {0, 0}, count[] = {5, 3};
        ok(nc_put_vara_short(nc, 0, start, count, values));
      });
}

std::optional<std::string> fault(const Bytes& bytes) {
  return classic_header_fault(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::uint32_t get32(const Bytes& b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(b.at(at + k));
  return v;
}

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int k = 3; k >= 0; --k, v >>= 8) b.at(at + k) = static_cast<char>(v & 0xFF);
}

// The offset of the name length field of the header's first item named
// `name` (the length followed by the name's bytes).
std::size_t name_at(const Bytes& b, const std::string& name) {
  Bytes field(4, '\0');
  put32(field, 0, static_cast<std::uint32_t>(name.size()));
  const std::size_t at = b.find(field + name);
  EXPECT_NE(at, Bytes::npos) << name;
  return at;
}

// Fields of the variables without attributes (cube, lat, lon, surf), after
// their name of 3 or 4 bytes (one padded word): rank, dimension ids, an
// absent attribute list, type, vsize, begin.
struct Plain {
  std::size_t rank, dimids, att_tag, type, vsize, begin;
};
Plain plain(const Bytes& b, const std::string& name, std::size_t rank) {
  const std::size_t rank_at = name_at(b, name) + 8;
  const std::size_t atts = rank_at + 4 + 4 * rank;
  return {rank_at, rank_at + 4, atts, atts + 8, atts + 12, atts + 16};
}

// Header offsets: the version byte, numrecs, the dimension list's tag and
// count, the dimensions' lengths (name "time"/"meas_ind" then length).
constexpr std::size_t kVersion = 3, kNumrecs = 4, kDimTag = 8, kDimCount = 12;
std::size_t dim_length_at(const Bytes& b, const std::string& name) {
  return name_at(b, name) + 4 + (name.size() + 3) / 4 * 4;
}

using Patch = std::function<void(Bytes&)>;

struct Damaged {
  const char* what;
  Patch patch;
  std::string fault;  // what the fault must hold
  std::string also = "";  // and this further on
};

TEST(ClassicHeader, SoundFilesPass) {
  const Bytes cdf1 = sound_file(kCdf1);
  const Bytes cdf2 = sound_file(kCdf2);
  ASSERT_EQ(cdf1[kVersion], 1);
  ASSERT_EQ(cdf2[kVersion], 2);
  EXPECT_EQ(fault(cdf1), std::nullopt);
  EXPECT_EQ(fault(cdf2), std::nullopt);
  EXPECT_EQ(fault(single_record_variable()), std::nullopt);
  EXPECT_EQ(fault(written(kCdf1, [](int) {}, [](int) {})), std::nullopt) << "no dimension, no variable";
  // A record dimension without records.
  Bytes empty = cdf1;
  put32(empty, kNumrecs, 0);
  EXPECT_EQ(fault(empty), std::nullopt);
  // A name of bytes that are not UTF-8 (the library reads them as they are).
  Bytes latin1 = cdf1;
  latin1[name_at(latin1, "lat") + 5] = '\xDF';
  EXPECT_EQ(fault(latin1), std::nullopt);
  // vsize 0xFFFFFFFF: too large to state.
  Bytes large = cdf1;
  put32(large, plain(large, "lat", 1).vsize, 0xFFFFFFFFu);
  EXPECT_EQ(fault(large), std::nullopt);
  // The real Jason-1 GDR-E cut, by path.
  EXPECT_EQ(classic_file_fault(fixture_path("product/ja1_gdr_e_cut.nc").c_str()), std::nullopt);
}

TEST(ClassicHeader, DamagedHeadersAreFound) {
  const Bytes cdf1 = sound_file(kCdf1);
  const Damaged cases[] = {
      {"CDF-5", [](Bytes& b) { b[kVersion] = 5; }, "CDF-5 is not read"},
      {"version 3", [](Bytes& b) { b[kVersion] = 3; }, "unknown netCDF classic version byte 3"},
      {"no signature", [](Bytes& b) { b[0] = 'X'; }, "not a netCDF classic file (no CDF signature)"},
      {"negative numrecs", [](Bytes& b) { put32(b, kNumrecs, 0x80000000u); },
       "the number of records 2147483648 is negative"},
      {"more records than the file holds", [](Bytes& b) { put32(b, kNumrecs, 1000); },
       "variable lat: data of record 999 (offset "},
      {"dimension list tagged as variables", [](Bytes& b) { put32(b, kDimTag, 0x0B); },
       "dimension list: tag 11 where 10 or an absent list belongs"},
      {"absent dimension list with a count", [](Bytes& b) { put32(b, kDimTag, 0); },
       "dimension list: absent, but with a count of 2"},
      {"two billion dimensions", [](Bytes& b) { put32(b, kDimCount, 0x7FFFFFFFu); },
       "dimension 2: "},
      {"second record dimension", [](Bytes& b) { put32(b, dim_length_at(b, "meas_ind"), 0); },
       "dimension 1 (meas_ind): length 0 for a non-record dimension (dimension 0 is the record dimension)"},
      {"negative dimension length", [](Bytes& b) { put32(b, dim_length_at(b, "meas_ind"), 0xFFFFFFFFu); },
       "dimension 1 (meas_ind): length 4294967295 is negative"},
      {"dimension lengths overflow", [](Bytes& b) { put32(b, dim_length_at(b, "meas_ind"), 0x7FFFFFFFu); },
       "variable cube: the product of its dimension lengths overflows"},
      {"empty name", [](Bytes& b) { put32(b, name_at(b, "meas_ind"), 0); }, "dimension 1: empty name"},
      {"long name", [](Bytes& b) { put32(b, name_at(b, "meas_ind"), 257); },
       "dimension 1: name of 257 bytes, longer than the 256 allowed"},
      {"name past the end", [](Bytes& b) { put32(b, name_at(b, "meas_ind"), 0x7FFFFFFFu); },
       "dimension 1: name of 2147483647 bytes"},
      {"NUL in a name", [](Bytes& b) { b[name_at(b, "lat") + 5] = '\0'; }, "variable 1: name holds a NUL byte"},
      {"duplicate name",
       [](Bytes& b) {
         const std::size_t lon = name_at(b, "lon");
         b[lon + 5] = 'a';
         b[lon + 6] = 't';
       },
       "variable lat: name lat used twice"},
      {"control byte in a name", [](Bytes& b) {
         const std::size_t lon = name_at(b, "lon");
         b[name_at(b, "lat") + 5] = '\n';
         b[lon + 5] = '\n';
         b[lon + 6] = 't';
       },
       "variable l\\x0At: name l\\x0At used twice"},
      {"variable of type 0", [](Bytes& b) { put32(b, plain(b, "lat", 1).type, 0); }, "variable lat: unknown type 0"},
      {"variable of type 7", [](Bytes& b) { put32(b, plain(b, "lat", 1).type, 7); }, "variable lat: unknown type 7"},
      {"attribute of type 0", [](Bytes& b) { put32(b, name_at(b, "units") + 12, 0); },
       "attribute time:units: unknown type 0"},
      {"attribute values past the end", [](Bytes& b) { put32(b, name_at(b, "units") + 16, 0x7FFFFFFFu); },
       "attribute time:units: the file ends inside its 2147483647 values"},
      {"global attribute list tag", [](Bytes& b) { put32(b, name_at(b, "g_1") - 8, 0x0A); },
       "global attribute list: tag 10 where 12 or an absent list belongs"},
      {"attribute list absent with a count", [](Bytes& b) { put32(b, plain(b, "lat", 1).att_tag + 4, 1); },
       "attribute list of variable lat: absent, but with a count of 1"},
      {"dimension id out of range", [](Bytes& b) { put32(b, plain(b, "lat", 1).dimids, 2); },
       "variable lat: dimension id 2 where the file has 2 dimensions"},
      {"record dimension not first", [](Bytes& b) { put32(b, plain(b, "cube", 3).dimids + 4, 0); },
       "variable cube: the record dimension (dimension 0) is its dimension 1, not its first"},
      {"too many dimensions", [](Bytes& b) { put32(b, plain(b, "lat", 1).rank, 1025); },
       "variable lat: 1025 dimensions, more than the 1024 allowed"},
      {"vsize too small", [](Bytes& b) { put32(b, plain(b, "surf", 1).vsize, 2); },
       "variable surf: vsize 2 is smaller than its data (3 bytes)"},
      {"record vsize too small", [](Bytes& b) { put32(b, plain(b, "lat", 1).vsize, 3); },
       "variable lat: vsize 3 is smaller than its data (4 bytes per record)"},
      {"data inside the header", [](Bytes& b) { put32(b, plain(b, "cube", 3).begin, 16); },
       "variable cube: data (offset 16) begins inside the header, which ends at offset "},
      {"overlapping data",
       [](Bytes& b) { put32(b, plain(b, "surf", 1).begin, get32(b, plain(b, "cube", 3).begin) + 27); },
       "begins inside the data of variable cube, which ends at offset "},
      {"record data before the last non-record data",
       [](Bytes& b) { put32(b, plain(b, "lat", 1).begin, get32(b, plain(b, "lat", 1).begin) - 4); },
       "variable lat: data (offset ", "begins inside the data of variable fix_6, which ends at offset "},
      {"record variables out of order",
       [](Bytes& b) { put32(b, plain(b, "lon", 1).begin, get32(b, plain(b, "lat", 1).begin)); },
       "variable lon: data (offset ", "begins inside the data of variable lat, which ends at offset "},
      {"data past the end", [](Bytes& b) { b.resize(get32(b, plain(b, "lat", 1).begin) - 1); },
       "variable fix_6: data (offset ", ", 24 bytes) runs past the end of the file ("},
      {"streaming", [](Bytes& b) { put32(b, kNumrecs, 0xFFFFFFFFu); },
       "the number of records is not stated (a streaming file), which is not read"},
      {"cut inside the header", [](Bytes& b) { b.resize(plain(b, "lat", 1).type + 2); },
       "variable lat: the file ends inside its type"},
      {"cut inside the data", [](Bytes& b) { b.resize(b.size() - 1); }, "runs past the end of the file ("},
      {"cut to 3 bytes", [](Bytes& b) { b.resize(3); }, "the file is too short for a netCDF classic header (3 bytes)"},
  };
  for (const Damaged& c : cases) {
    Bytes bytes = cdf1;
    c.patch(bytes);
    const std::optional<std::string> got = fault(bytes);
    ASSERT_TRUE(got.has_value()) << c.what;
    EXPECT_NE(got->find(c.fault), std::string::npos) << c.what << ": " << *got;
    EXPECT_NE(got->find(c.also), std::string::npos) << c.what << ": " << *got;
    EXPECT_EQ(got->find('\n'), std::string::npos) << c.what << ": one line";
  }
}

// Record variables a(time, n) int and b(time) int, a first or last, without
// records; n patched to 2^29 makes a's slab 2^31 bytes (its vsize then
// "too large to state").
Bytes large_slab(bool a_first) {
  Bytes b = written(
      kCdf1,
      [a_first](int nc) {
        int time = -1, n = -1;
        ok(nc_def_dim(nc, "time", NC_UNLIMITED, &time));
        ok(nc_def_dim(nc, "n", 1, &n));
        if (a_first) def_var(nc, "a", NC_INT, {time, n});
        def_var(nc, "b", NC_INT, {time});
        if (!a_first) def_var(nc, "a", NC_INT, {time, n});
      },
      [](int) {});
  put32(b, dim_length_at(b, "n"), 1u << 29);
  put32(b, plain(b, "a", 2).vsize, 0xFFFFFFFFu);
  return b;
}

TEST(ClassicHeader, OnlyTheLastVariableMayExceedTheFormatsSize) {
  EXPECT_EQ(fault(large_slab(true)),
            "variable a: 2147483648 bytes per record, more than the 2147483644 bytes this format allows for any but "
            "the last variable");
  EXPECT_EQ(fault(large_slab(false)), std::nullopt);
}

TEST(ClassicHeader, WideOffsetsAreChecked) {
  Bytes cdf2 = sound_file(kCdf2);
  // In CDF-2 the begin is 64 bits: its high word follows vsize.
  const std::size_t begin = plain(cdf2, "surf", 1).begin;
  Bytes beyond = cdf2, negative = cdf2;
  put32(beyond, begin, 1);
  put32(negative, begin, 0x80000000u);
  EXPECT_NE(fault(beyond).value_or("").find("begins inside the data of variable surf, which ends at offset 42949"),
            std::string::npos)
      << fault(beyond).value_or("sound");
  EXPECT_NE(fault(negative).value_or("").find("variable surf: data offset 92233"), std::string::npos)
      << fault(negative).value_or("sound");
}

TEST(ClassicHeader, DamagedFixtureAndUnreadableFiles) {
  // The header that once crashed the library's parser.
  EXPECT_EQ(classic_file_fault(fixture_path("broken/damaged_netcdf3.nc").c_str()), "variable latitude: unknown type 12");
  // A file that cannot be mapped is left to the library to describe.
  EXPECT_EQ(classic_file_fault("/nonexistent/product.nc"), std::nullopt);
  TempDir dir;
  EXPECT_EQ(classic_file_fault(dir.path().c_str()), std::nullopt) << "a directory";
  EXPECT_EQ(classic_file_fault(dir.write("empty.nc", "").c_str()),
            "the file is too short for a netCDF classic header (0 bytes)");
}

}  // namespace
}  // namespace quelmar_test
