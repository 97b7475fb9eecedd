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

}  // namespace quelmar_test
