// Reading a product's stored chunks outside the library (read_stored, then
// finish) gives every value the library's own reading gives, to the bit: on
// the real products, on every layout the sample generator writes and on
// copies of them chunked otherwise, and on products stored in every way the
// reader handles or leaves to the library. A chunk that is damaged ends the
// run with a message naming the chunk, the variable and the file.
#include <gtest/gtest.h>
#include <hdf5.h>
#include <netcdf.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "product/product_reader.hpp"
#include "run_tool.hpp"

namespace fs = std::filesystem;
using quelmar_test::run_program;
using quelmar_test::TempDir;

namespace {

// A whole product's five arrays.
struct Values {
  std::vector<double> time;
  std::vector<std::int32_t> latitude, longitude, altitude, ssha;
  ProductValues at(std::size_t first) {
    return {time.data() + first, latitude.data() + first, longitude.data() + first, altitude.data() + first,
            ssha.data() + first};
  }
};

// The product `path` read whole through the library (`stored` false), or
// as the comparison reads it, in slices of `slice` epochs that cross the
// chunks' bounds; `variables` gets how many were read as stored.
Values read_product(const std::string& path, ProductChoice choice, bool stored, std::size_t slice,
                    std::size_t* variables = nullptr) {
  choice.stored_chunks = stored;
  ProductReader reader(path.c_str(), choice);
  const std::size_t n = reader.header().count;
  Values v{std::vector<double>(n), std::vector<std::int32_t>(n), std::vector<std::int32_t>(n),
           std::vector<std::int32_t>(n), std::vector<std::int32_t>(n)};
  if (variables != nullptr) *variables = reader.stored_variables();
  if (!stored) {
    EXPECT_EQ(reader.read(0, n, v.at(0)), 0);
    return v;
  }
  StoredSlice s;
  for (std::size_t first = 0; first < n; first += slice) {
    const std::size_t count = std::min(slice, n - first);
    EXPECT_EQ(reader.read_stored(first, count, &s, v.at(first)), 0);
    EXPECT_EQ(reader.finish(&s, v.at(first)), 0);
  }
  return v;
}

// Whether two arrays hold the same bytes (NaN epochs included).
template <typename T>
bool same_bytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// Compares both readings of `path` at `rate_hz`; returns the variables read as stored.
std::size_t expect_same_values(const std::string& path, int rate_hz) {
  SCOPED_TRACE(path + " at " + std::to_string(rate_hz) + " Hz");
  ProductChoice choice;
  choice.rate_hz = rate_hz;
  choice.ellipsoid_required = false;
  std::size_t variables = 0;
  const Values library = read_product(path, choice, false, 0);
  for (const std::size_t slice : {std::size_t{999}, std::size_t{4096}}) {
    const Values stored = read_product(path, choice, true, slice, &variables);
    EXPECT_TRUE(same_bytes(stored.time, library.time));
    EXPECT_TRUE(same_bytes(stored.latitude, library.latitude));
    EXPECT_TRUE(same_bytes(stored.longitude, library.longitude));
    EXPECT_TRUE(same_bytes(stored.altitude, library.altitude));
    EXPECT_TRUE(same_bytes(stored.ssha, library.ssha));
  }
  return variables;
}

// The rates of 1 and 20 Hz that the product `path` holds.
std::vector<int> rates_held(const std::string& path) {
  ProductChoice choice;
  choice.ellipsoid_required = false;
  choice.first_rate_held = true;
  ProductReader reader(path.c_str(), choice);
  std::vector<int> rates;
  for (const int rate : {kRate1Hz, kRate20Hz}) {
    if (reader.holds_rate(rate)) rates.push_back(rate);
  }
  return rates;
}

void check(int status) { ASSERT_EQ(status, NC_NOERR) << nc_strerror(status); }

// How one test product's variables are stored.
struct Storage {
  const char* name;
  nc_type time_type;    // the epochs' type
  nc_type packed_type;  // the four packed variables' type
  std::size_t chunk;    // epochs per chunk; 0: contiguous
  int shuffle;
  int deflate;          // level, 0: none
  bool big_endian;
  bool fletcher32;
  bool unwritten;       // the last chunk's values are never written (fill values)
  std::size_t stored;   // the variables expected to be read as stored
};

// A grouped product of `epochs` epochs stored as `s`, its values varied
// enough that every byte plane differs.
void write_product(const fs::path& path, const Storage& s, std::size_t epochs) {
  int root = -1, data = -1, ku = -1, time = -1;
  check(nc_create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &root));
  const double a = 6378137.0, f = 0.0033528106647474805;
  check(nc_put_att_double(root, NC_GLOBAL, "ellipsoid_semi_major_axis", NC_DOUBLE, 1, &a));
  check(nc_put_att_double(root, NC_GLOBAL, "ellipsoid_flattening", NC_DOUBLE, 1, &f));
  check(nc_def_grp(root, "data_01", &data));
  check(nc_def_grp(data, "ku", &ku));
  check(nc_def_dim(data, "time", epochs, &time));
  struct Var {
    int group;
    const char* name;
    int id;
  } vars[] = {{data, "time_tai", -1}, {data, "latitude", -1}, {data, "longitude", -1}, {data, "altitude", -1},
              {ku, "ssha", -1}};
  for (Var& v : vars) {
    const bool packed = v.name[0] != 't';
    check(nc_def_var(v.group, v.name, packed ? s.packed_type : s.time_type, 1, &time, &v.id));
    if (s.chunk > 0) {
      check(nc_def_var_chunking(v.group, v.id, NC_CHUNKED, &s.chunk));
      if (s.shuffle || s.deflate) check(nc_def_var_deflate(v.group, v.id, s.shuffle, s.deflate > 0, s.deflate));
      if (s.fletcher32) check(nc_def_var_fletcher32(v.group, v.id, NC_FLETCHER32));
    } else {
      check(nc_def_var_chunking(v.group, v.id, NC_CONTIGUOUS, nullptr));
    }
    if (s.big_endian) check(nc_def_var_endian(v.group, v.id, NC_ENDIAN_BIG));
    if (!packed) continue;
    const double scale = 1e-6;
    check(nc_put_att_double(v.group, v.id, "scale_factor", NC_DOUBLE, 1, &scale));
    if (std::strcmp(v.name, "altitude") == 0 || std::strcmp(v.name, "ssha") == 0) {
      const double offset = std::strcmp(v.name, "altitude") == 0 ? 1300000.0 : 0.0;
      check(nc_put_att_double(v.group, v.id, "add_offset", NC_DOUBLE, 1, &offset));
      const int fill = 77;
      check(nc_put_att_int(v.group, v.id, "_FillValue", s.packed_type, 1, &fill));
    }
  }
  check(nc_enddef(root));
  const std::size_t written = s.unwritten ? (epochs - 1) / s.chunk * s.chunk : epochs;
  std::vector<double> t(written);
  std::vector<int> p(written);
  for (std::size_t i = 0; i < written; ++i) t[i] = 516715231.5 + 0.05 * static_cast<double>(i);
  const std::size_t start = 0;
  check(nc_put_vara_double(data, vars[0].id, &start, &written, t.data()));
  // Values that every packed type holds.
  const int span = s.packed_type == NC_BYTE ? 200 : 30000;
  const int lowest = s.packed_type == NC_USHORT ? 0 : -span / 2;
  for (std::size_t k = 1; k < 5; ++k) {
    for (std::size_t i = 0; i < written; ++i) p[i] = static_cast<int>((i * 2654435761u + k * 40503u) % span) + lowest;
    check(nc_put_vara_int(vars[k].group, vars[k].id, &start, &written, p.data()));
  }
  check(nc_close(root));
}

TEST(StoredChunks, EveryRealProductReadsAsTheLibraryReadsIt) {
  const fs::path folder = QUELMAR_REAL_PRODUCTS;
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no real products at " << folder;
  std::size_t stored = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".nc") continue;
    for (const int rate : rates_held(entry.path())) stored += expect_same_values(entry.path(), rate);
  }
  // Some of them are chunked netCDF-4 products: the stored path was taken.
  EXPECT_GT(stored, 0u);
}

#ifdef QUELMAR_SAMPLEGEN
TEST(StoredChunks, EveryGeneratedLayoutReadsAsTheLibraryReadsIt) {
  const TempDir dir;
  // Each layout as written, then copied by nccopy in chunks of other lengths
  // (of whole rows for the two-dimensional Jason epochs), deflated or not.
  const struct {
    const char* layout;
    int rate;
    const char* chunks;  // nccopy's -c, or null for the file as written
    bool deflate;
  } presets[] = {
      {"grouped", 1, nullptr, false},   {"grouped", 20, nullptr, false},
      {"sentinel3", 1, nullptr, false}, {"sentinel3", 20, nullptr, false},
      {"jason", 1, nullptr, false},     {"jason", 20, nullptr, false},
      {"cryosat", 20, nullptr, false},  {"sentinel3", 20, "time_01/77,time_20_ku/777", true},
      {"jason", 20, "time/77,meas_ind/20", false}, {"cryosat", 20, "time_20_ku/1000", true},
  };
  for (const auto& p : presets) {
    const std::string name = std::string(p.layout) + std::to_string(p.rate);
    const fs::path product = dir.path() / (name + ".nc");
    ASSERT_EQ(run_program(QUELMAR_SAMPLEGEN, {"--layout", p.layout, "--rate", std::to_string(p.rate),
                                              "--orbit-duration", "3600", "--product-duration", "600", "--orbit",
                                              (dir.path() / "orbit.pos").string(), "--product", product.string()})
                  .status,
              0);
    fs::path read = product;
    if (p.chunks != nullptr) {
      read = dir.path() / (name + ".copy.nc");
      std::vector<std::string> args = {"-k", "nc4", "-c", p.chunks};
      if (p.deflate) args.insert(args.end(), {"-d", "4", "-s"});
      args.insert(args.end(), {product.string(), read.string()});
      ASSERT_EQ(run_program(QUELMAR_NCCOPY, args).status, 0) << name;
    }
    const std::size_t stored = expect_same_values(read, p.rate);
    // netCDF-3 (the Jason layout as written) is the library's alone.
    EXPECT_EQ(stored > 0, p.chunks != nullptr || std::strcmp(p.layout, "jason") != 0) << name;
  }
}

// Replaces chunk 0 of the variable `dataset` of the HDF5 file `path` by
// `bytes`, stored with the filter mask `skipped`.
void replace_chunk(const fs::path& path, const char* dataset, const std::string& bytes, std::uint32_t skipped) {
  const hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
  ASSERT_GE(file, 0);
  const hid_t set = H5Dopen2(file, dataset, H5P_DEFAULT);
  ASSERT_GE(set, 0);
  const hsize_t offset[1] = {0};
  EXPECT_GE(H5Dwrite_chunk(set, H5P_DEFAULT, skipped, offset, bytes.size(), bytes.data()), 0);
  H5Dclose(set);
  H5Fclose(file);
}

// A zlib stream of `bytes` zero bytes.
std::string zlib_of_zeros(std::size_t bytes) {
  const std::string zeros(bytes, '\0');
  uLongf size = compressBound(bytes);
  std::string out(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(zeros.data()),
                      bytes, 4),
            Z_OK);
  out.resize(size);
  return out;
}

// The line that tells of chunk 0 of the product below, damaged as `why` says.
std::string damaged(const std::string& why) {
  return "ERROR: Stored chunk 0 (epochs 0 to 11999) is damaged: " + why + "\n";
}

TEST(StoredChunks, DamagedChunkEndsTheRunNamingItsVariable) {
  const TempDir dir;
  const fs::path product = dir.path() / "product.nc";
  // 12000 epochs, each variable in one chunk of 48000 bytes of int32 (96000 of doubles).
  const struct {
    const char* name;
    std::string bytes;
    std::uint32_t skipped;
    std::string fault;  // the first line of standard error
  } cases[] = {
      {"deflate stream damaged", std::string(100, '\xab'), 0, damaged("its deflate stream does not inflate")},
      {"inflates short", zlib_of_zeros(47996), 0, damaged("it inflates to 47996 bytes, not its 48000")},
      {"inflates long", zlib_of_zeros(48004), 0, damaged("it inflates to more than its 48000 bytes")},
      {"filters skipped, short", std::string(100, '\0'), 3, damaged("it holds 100 bytes, not its 48000")},
      {"shuffled, not deflated, short", std::string(100, '\0'), 2, damaged("it holds 100 bytes, not its 48000")},
      // Stored far larger than it is: its size is not trusted, and the
      // library reads it, and fails.
      {"stored far larger", std::string(2 * 48000 + 4097, '\xab'), 0, "ERROR: NetCDF: HDF error\n"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(run_program(QUELMAR_SAMPLEGEN, {"--rate", "20", "--orbit-duration", "3600", "--product-duration", "600",
                                              "--orbit", (dir.path() / "orbit.pos").string(), "--product",
                                              product.string()})
                  .status,
              0);
    replace_chunk(product, "/data_01/altitude", c.bytes, c.skipped);
    // On one thread and on several, in slices that share the chunk.
    for (const char* threads : {"1", "4"}) {
      SCOPED_TRACE(std::string(c.name) + ", -threads " + threads);
      setenv("QUELMAR_SLICE_EPOCHS", "1000", 1);
      const auto run = quelmar_test::run_quelmar(
          {"-threads", threads, "-posvek", "orbit.pos", "-netcdf", "product.nc"}, dir.path());
      unsetenv("QUELMAR_SLICE_EPOCHS");
      EXPECT_EQ(run.err, c.fault + "ERROR: While reading variable data_01/altitude\n"
                                   "ERROR: quelmar could not process product.nc\n");
      EXPECT_EQ(run.status, 2);
      // The chunk lies in the first slice: no row is written.
      EXPECT_EQ(run.out, "*** SUCCESS reading pos-vek file. 361 records\n");
    }
  }
}
#endif

TEST(StoredChunks, EveryStorageReadsAsTheLibraryReadsIt) {
  const TempDir dir;
  const Storage cases[] = {
      {"shuffle and deflate", NC_DOUBLE, NC_INT, 1000, 1, 4, false, false, false, 5},
      {"deflate alone, short integers", NC_DOUBLE, NC_SHORT, 700, 0, 1, false, false, false, 5},
      {"shuffle alone, float epochs", NC_FLOAT, NC_INT, 1000, 1, 0, false, false, false, 5},
      {"no filter, bytes", NC_DOUBLE, NC_BYTE, 333, 0, 0, false, false, false, 5},
      {"unsigned shorts, one chunk", NC_DOUBLE, NC_USHORT, 3500, 1, 9, false, false, false, 5},
      // The library's alone: a type that may not fit 32 bits, a byte order
      // or a filter not undone here, contiguous storage.
      {"64-bit integers", NC_INT64, NC_INT64, 1000, 1, 4, false, false, false, 1},
      {"big-endian", NC_DOUBLE, NC_INT, 1000, 1, 4, true, false, false, 0},
      {"checksums", NC_DOUBLE, NC_INT, 1000, 1, 4, false, true, false, 0},
      {"contiguous", NC_DOUBLE, NC_INT, 0, 0, 0, false, false, false, 0},
      // A chunk never written is the library's to fill, the others are not.
      {"a chunk never written", NC_DOUBLE, NC_INT, 1000, 1, 4, false, false, true, 5},
  };
  for (const Storage& s : cases) {
    SCOPED_TRACE(s.name);
    const fs::path path = dir.path() / "product.nc";
    write_product(path, s, 3500);
    ProductChoice choice;
    std::size_t stored = 0;
    const Values library = read_product(path, choice, false, 0);
    const Values raw = read_product(path, choice, true, 999, &stored);
    EXPECT_EQ(stored, s.stored);
    EXPECT_TRUE(same_bytes(raw.time, library.time));
    EXPECT_TRUE(same_bytes(raw.latitude, library.latitude));
    EXPECT_TRUE(same_bytes(raw.longitude, library.longitude));
    EXPECT_TRUE(same_bytes(raw.altitude, library.altitude));
    EXPECT_TRUE(same_bytes(raw.ssha, library.ssha));
  }
}

}  // namespace
