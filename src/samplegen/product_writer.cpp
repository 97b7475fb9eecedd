#include "product_writer.hpp"

#include <netcdf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "io/process_exit.hpp"

namespace samplegen {
namespace {

// Longest chunk, elements: 256 KiB of int32 or 512 KiB of double, as
// producers choose them: a day at 20 Hz is 27 chunks per variable, and a
// reader decompresses one modest chunk at a time.
constexpr std::size_t kMaxChunk = std::size_t{1} << 16;
// zlib level: a moderate one, as producers use.
constexpr int kDeflateLevel = 4;
// Byte shuffle before deflation (helps the slowly varying integers).
constexpr int kShuffle = 1;
// Deflation on.
constexpr int kDeflate = 1;

// Checks the status of every netCDF call on one file.
class NcCheck {
 public:
  explicit NcCheck(const std::string& path) : path_(path) {}
  // Returns at once when `status` is NC_NOERR; otherwise writes the library's
  // message and ends the process with kExitNetcdf.
  void operator()(int status) const {
    if (status == NC_NOERR) return;
    std::fprintf(stderr, "quelmar-samplegen: %s: %s\n", path_.c_str(), nc_strerror(status));
    exit_process(kExitNetcdf);
  }

  // Defines a deflated, chunked variable of `type` along `dim` (length n > 0)
  // in `group`; returns its id.
  int variable(int group, const char* name, nc_type type, int dim, std::size_t n) const {
    int var = 0;
    (*this)(nc_def_var(group, name, type, 1, &dim, &var));
    const std::size_t chunk = std::min(n, kMaxChunk);
    (*this)(nc_def_var_chunking(group, var, NC_CHUNKED, &chunk));
    (*this)(nc_def_var_deflate(group, var, kShuffle, kDeflate, kDeflateLevel));
    return var;
  }
  void text(int group, int var, const char* name, const char* value) const {
    (*this)(nc_put_att_text(group, var, name, std::strlen(value), value));
  }
  void real(int group, int var, const char* name, double value) const {
    (*this)(nc_put_att_double(group, var, name, NC_DOUBLE, 1, &value));
  }
  void integer(int group, int var, const char* name, int value) const {
    (*this)(nc_put_att_int(group, var, name, NC_INT, 1, &value));
  }

 private:
  const std::string& path_;
};

}  // namespace

void write_product(const std::string& path, const PackedProduct& product) {
  const NcCheck nc(path);
  const std::size_t n = product.time_tai.size();
  int root = 0, data = 0, ku = 0, time = 0;
  nc(nc_create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &root));
  nc.text(root, NC_GLOBAL, "title", product.title.c_str());
  nc.real(root, NC_GLOBAL, "ellipsoid_semi_major_axis", product.semi_major_axis);
  nc.real(root, NC_GLOBAL, "ellipsoid_flattening", product.flattening);
  nc(nc_def_grp(root, "data_01", &data));
  nc(nc_def_dim(data, "time", n, &time));

  const int time_tai = nc.variable(data, "time_tai", NC_DOUBLE, time, n);
  nc.text(data, time_tai, "long_name", "time in TAI");
  nc.text(data, time_tai, "standard_name", "time");
  nc.text(data, time_tai, "units", "seconds since 2000-01-01 00:00:00.0");

  const int latitude = nc.variable(data, "latitude", NC_INT, time, n);
  nc.text(data, latitude, "long_name", "latitude");
  nc.text(data, latitude, "standard_name", "latitude");
  nc.text(data, latitude, "units", "degrees_north");
  nc.real(data, latitude, "scale_factor", product.latitude_scale);

  const int longitude = nc.variable(data, "longitude", NC_INT, time, n);
  nc.text(data, longitude, "long_name", "longitude");
  nc.text(data, longitude, "standard_name", "longitude");
  nc.text(data, longitude, "units", "degrees_east");
  nc.real(data, longitude, "scale_factor", product.longitude_scale);

  const int altitude = nc.variable(data, "altitude", NC_INT, time, n);
  nc.integer(data, altitude, "_FillValue", kPackedFill);
  nc.text(data, altitude, "long_name", "altitude of satellite above the reference ellipsoid");
  nc.text(data, altitude, "units", "m");
  nc.real(data, altitude, "scale_factor", product.altitude_scale);
  nc.real(data, altitude, "add_offset", product.altitude_offset);

  nc(nc_def_grp(data, "ku", &ku));
  const int ssha = nc.variable(ku, "ssha", NC_INT, time, n);
  nc.integer(ku, ssha, "_FillValue", kPackedFill);
  nc.text(ku, ssha, "long_name", "sea surface height anomaly");
  nc.text(ku, ssha, "units", "m");
  nc.real(ku, ssha, "scale_factor", kSshaScale);

  nc(nc_enddef(root));
  nc(nc_put_var_double(data, time_tai, product.time_tai.data()));
  nc(nc_put_var_int(data, latitude, product.latitude.data()));
  nc(nc_put_var_int(data, longitude, product.longitude.data()));
  nc(nc_put_var_int(data, altitude, product.altitude.data()));
  nc(nc_put_var_int(ku, ssha, product.ssha.data()));
  nc(nc_close(root));
}

}  // namespace samplegen
