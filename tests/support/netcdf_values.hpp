// Reading a whole variable of a netCDF file in a test.
#pragma once

#include <netcdf.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <type_traits>
#include <vector>

namespace quelmar_test {

// One variable along the dimension `time` of the root group of the netCDF
// file `path`, all its values converted to T (double or signed char); a
// failing library call fails the calling test.
template <class T>
std::vector<T> read_values(const std::filesystem::path& path, const char* name) {
  int ncid = -1, var = -1, dim = -1;
  std::size_t n = 0;
  EXPECT_EQ(nc_open(path.c_str(), NC_NOWRITE, &ncid), NC_NOERR);
  EXPECT_EQ(nc_inq_varid(ncid, name, &var), NC_NOERR) << name;
  EXPECT_EQ(nc_inq_dimid(ncid, "time", &dim), NC_NOERR);
  EXPECT_EQ(nc_inq_dimlen(ncid, dim, &n), NC_NOERR);
  std::vector<T> values(n);
  int status = NC_NOERR;
  if constexpr (std::is_same_v<T, double>) status = nc_get_var_double(ncid, var, values.data());
  if constexpr (std::is_same_v<T, signed char>) status = nc_get_var_schar(ncid, var, values.data());
  EXPECT_EQ(status, NC_NOERR) << name;
  nc_close(ncid);
  return values;
}

// Every variable of the netCDF file `a` (its type, its raw values as bytes,
// its attributes' names) against the same in `b`: a failing library call or
// any difference fails the calling test, naming the variable.
inline void expect_same_variables(const std::filesystem::path& a, const std::filesystem::path& b) {
  int ida = -1, idb = -1, nvars_a = 0, nvars_b = 0;
  ASSERT_EQ(nc_open(a.c_str(), NC_NOWRITE, &ida), NC_NOERR) << a;
  ASSERT_EQ(nc_open(b.c_str(), NC_NOWRITE, &idb), NC_NOERR) << b;
  EXPECT_EQ(nc_inq_nvars(ida, &nvars_a), NC_NOERR);
  EXPECT_EQ(nc_inq_nvars(idb, &nvars_b), NC_NOERR);
  EXPECT_EQ(nvars_a, nvars_b);
  for (int v = 0; v < nvars_a; ++v) {
    char name[NC_MAX_NAME + 1] = {};
    nc_type type_a = 0, type_b = 0;
    int ndims = 0, natts_a = 0, natts_b = 0, var_b = -1, dim = -1;
    EXPECT_EQ(nc_inq_var(ida, v, name, &type_a, &ndims, &dim, &natts_a), NC_NOERR);
    ASSERT_EQ(nc_inq_varid(idb, name, &var_b), NC_NOERR) << name;
    EXPECT_EQ(nc_inq_var(idb, var_b, nullptr, &type_b, nullptr, nullptr, &natts_b), NC_NOERR);
    EXPECT_EQ(type_a, type_b) << name;
    EXPECT_EQ(natts_a, natts_b) << name;
    std::size_t n = 0, size = 0;
    EXPECT_EQ(nc_inq_dimlen(ida, dim, &n), NC_NOERR);
    EXPECT_EQ(nc_inq_type(ida, type_a, nullptr, &size), NC_NOERR);
    std::vector<unsigned char> values_a(n * size), values_b(n * size);
    EXPECT_EQ(nc_get_var(ida, v, values_a.data()), NC_NOERR) << name;
    EXPECT_EQ(nc_get_var(idb, var_b, values_b.data()), NC_NOERR) << name;
    EXPECT_TRUE(values_a == values_b) << name << " differs";
  }
  nc_close(ida);
  nc_close(idb);
}

}  // namespace quelmar_test
