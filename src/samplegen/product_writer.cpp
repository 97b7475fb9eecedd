#include "product_writer.hpp"

#include <netcdf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "utc_time.hpp"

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
// The 20 Hz epochs of one second, and the mission the samples name.
constexpr std::size_t kCellsPerSecond = 20;
constexpr const char* kSampleMission = "Sample";
// The fill value of Jason's 20 Hz epochs: 2^64, as its products have it.
constexpr double kJasonTimeFill = 18446744073709551616.0;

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
  // Defines a variable of `type` along the `ndims` dimensions `dims` in a
  // netCDF-3 file, which stores it as it is; returns its id.
  int plain_variable(int group, const char* name, nc_type type, int ndims, const int* dims) const {
    int var = 0;
    (*this)(nc_def_var(group, name, type, ndims, dims, &var));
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

// The grouped layout: `group` ("data_01" or "data_20") and its band group "ku".
void write_grouped(const std::string& path, const PackedProduct& product, const char* group) {
  const NcCheck nc(path);
  const std::size_t n = product.time_tai.size();
  int root = 0, data = 0, ku = 0, time = 0;
  nc(nc_create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &root));
  nc.text(root, NC_GLOBAL, "title", product.title.c_str());
  nc.real(root, NC_GLOBAL, "ellipsoid_semi_major_axis", product.semi_major_axis);
  nc.real(root, NC_GLOBAL, "ellipsoid_flattening", product.flattening);
  nc(nc_def_grp(root, group, &data));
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


// Every `step`-th value of `values`, from the first.
template <typename T>
std::vector<T> every(const std::vector<T>& values, std::size_t step) {
  std::vector<T> kept;
  for (std::size_t i = 0; i < values.size(); i += step) kept.push_back(values[i]);
  return kept;
}

// The epochs in UTC seconds since 2000-01-01 00:00:00.
std::vector<double> utc_epochs(const std::vector<double>& time_tai) {
  std::vector<double> utc(time_tai.size());
  for (std::size_t i = 0; i < utc.size(); ++i) utc[i] = time_tai[i] - tai_minus_utc_at_tai(time_tai[i]);
  return utc;
}

// The packed positions and ssha of one rate of a flat layout, written to
// the variables named `names` (latitude, longitude, altitude, ssha) along
// `dims` after the file is defined.
struct FlatRate {
  const PackedProduct* product;
  std::vector<double> time_utc;
  std::vector<std::int32_t> latitude, longitude, altitude, ssha;
};

FlatRate flat_rate(const PackedProduct& product, std::size_t step) {
  return {&product, utc_epochs(every(product.time_tai, step)), every(product.latitude, step),
          every(product.longitude, step), every(product.altitude, step), every(product.ssha, step)};
}

// Sentinel-3 SRAL Level-2 as its standard measurement file has it: no
// groups, UTC epochs, 1 Hz variables *_01 and 20 Hz ones *_20_ku.
void write_sentinel3(const std::string& path, const PackedProduct& product) {
  const NcCheck nc(path);
  int root = 0;
  nc(nc_create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &root));
  nc.text(root, NC_GLOBAL, "title", product.title.c_str());
  nc.text(root, NC_GLOBAL, "mission_name", kSampleMission);
  nc.real(root, NC_GLOBAL, "semi_major_ellipsoid_axis", product.semi_major_axis);
  nc.real(root, NC_GLOBAL, "ellipsoid_flattening", product.flattening);
  struct Rate {
    const char* dim;
    const char* names[5];
    FlatRate values;
    int ids[5];
  };
  std::vector<Rate> rates;
  rates.push_back({"time_01", {"time_01", "lat_01", "lon_01", "alt_01", "ssha_01_ku"},
                   flat_rate(product, product.twenty_hz ? kCellsPerSecond : 1), {}});
  if (product.twenty_hz) {
    rates.push_back({"time_20_ku", {"time_20_ku", "lat_20_ku", "lon_20_ku", "alt_20_ku", "ssha_20_ku"},
                     flat_rate(product, 1), {}});
  }
  for (Rate& r : rates) {
    const std::size_t n = r.values.time_utc.size();
    int dim = 0;
    nc(nc_def_dim(root, r.dim, n, &dim));
    r.ids[0] = nc.variable(root, r.names[0], NC_DOUBLE, dim, n);
    nc.text(root, r.ids[0], "units", "seconds since 2000-01-01 00:00:00.0");
    nc.text(root, r.ids[0], "calendar", "gregorian");
    for (int k = 1; k < 5; ++k) r.ids[k] = nc.variable(root, r.names[k], NC_INT, dim, n);
    nc.real(root, r.ids[1], "scale_factor", product.latitude_scale);
    nc.real(root, r.ids[1], "add_offset", 0.0);
    nc.real(root, r.ids[2], "scale_factor", product.longitude_scale);
    nc.real(root, r.ids[2], "add_offset", 0.0);
    nc.integer(root, r.ids[3], "_FillValue", kPackedFill);
    nc.real(root, r.ids[3], "scale_factor", product.altitude_scale);
    nc.real(root, r.ids[3], "add_offset", product.altitude_offset);
    nc.integer(root, r.ids[4], "_FillValue", kPackedFill);
    nc.real(root, r.ids[4], "scale_factor", kSshaScale);
  }
  nc(nc_enddef(root));
  for (const Rate& r : rates) {
    nc(nc_put_var_double(root, r.ids[0], r.values.time_utc.data()));
    nc(nc_put_var_int(root, r.ids[1], r.values.latitude.data()));
    nc(nc_put_var_int(root, r.ids[2], r.values.longitude.data()));
    nc(nc_put_var_int(root, r.ids[3], r.values.altitude.data()));
    nc(nc_put_var_int(root, r.ids[4], r.values.ssha.data()));
  }
  nc(nc_close(root));
}

// Jason-1/Jason-2 GDR-D/E native: a netCDF-3 classic file without groups,
// UTC epochs stating TAI - UTC, 1 Hz variables along time and 20 Hz ones
// along (time, meas_ind). The 20 Hz epochs fill whole rows of
// kCellsPerSecond; the last row's empty cells hold fill values.
void write_jason(const std::string& path, const PackedProduct& product) {
  const NcCheck nc(path);
  int root = 0;
  nc(nc_create(path.c_str(), NC_CLOBBER, &root));
  nc.text(root, NC_GLOBAL, "title", product.title.c_str());
  nc.text(root, NC_GLOBAL, "mission_name", kSampleMission);
  nc.real(root, NC_GLOBAL, "ellipsoid_axis", product.semi_major_axis);
  nc.real(root, NC_GLOBAL, "ellipsoid_flattening", product.flattening);
  const std::size_t cells = product.twenty_hz ? kCellsPerSecond : 1;
  const std::size_t rows = (product.time_tai.size() + cells - 1) / cells;
  int dims[2] = {0, 0};
  nc(nc_def_dim(root, "time", rows, &dims[0]));
  const FlatRate one_hz = flat_rate(product, cells);
  int ids[5];
  const char* names[5] = {"time", "lat", "lon", "alt", "ssha"};
  for (int k = 0; k < 5; ++k) ids[k] = nc.plain_variable(root, names[k], k == 0 ? NC_DOUBLE : NC_INT, 1, dims);
  nc.text(root, ids[0], "units", "seconds since 2000-01-01 00:00:00.0");
  nc.real(root, ids[0], "tai_utc_difference", tai_minus_utc_at_tai(product.time_tai.front()));
  nc.text(root, ids[0], "leap_second", "0000-00-00 00:00:00");
  nc.real(root, ids[1], "scale_factor", product.latitude_scale);
  nc.real(root, ids[2], "scale_factor", product.longitude_scale);
  nc.integer(root, ids[3], "_FillValue", kPackedFill);
  nc.real(root, ids[3], "scale_factor", product.altitude_scale);
  nc.real(root, ids[3], "add_offset", product.altitude_offset);
  nc.integer(root, ids[4], "_FillValue", kPackedFill);
  nc.real(root, ids[4], "scale_factor", kSshaScale);
  int ids_20hz[4];
  if (product.twenty_hz) {
    nc(nc_def_dim(root, "meas_ind", cells, &dims[1]));
    const char* names_20hz[4] = {"time_20hz", "lat_20hz", "lon_20hz", "alt_20hz"};
    for (int k = 0; k < 4; ++k) {
      ids_20hz[k] = nc.plain_variable(root, names_20hz[k], k == 0 ? NC_DOUBLE : NC_INT, 2, dims);
    }
    nc.real(root, ids_20hz[0], "_FillValue", kJasonTimeFill);
    nc.text(root, ids_20hz[0], "units", "seconds since 2000-01-01 00:00:00.0");
    nc.integer(root, ids_20hz[1], "_FillValue", kPackedFill);
    nc.real(root, ids_20hz[1], "scale_factor", product.latitude_scale);
    nc.integer(root, ids_20hz[2], "_FillValue", kPackedFill);
    nc.real(root, ids_20hz[2], "scale_factor", product.longitude_scale);
    nc.integer(root, ids_20hz[3], "_FillValue", kPackedFill);
    nc.real(root, ids_20hz[3], "scale_factor", product.altitude_scale);
    nc.real(root, ids_20hz[3], "add_offset", product.altitude_offset);
  }
  nc(nc_enddef(root));
  nc(nc_put_var_double(root, ids[0], one_hz.time_utc.data()));
  nc(nc_put_var_int(root, ids[1], one_hz.latitude.data()));
  nc(nc_put_var_int(root, ids[2], one_hz.longitude.data()));
  nc(nc_put_var_int(root, ids[3], one_hz.altitude.data()));
  nc(nc_put_var_int(root, ids[4], one_hz.ssha.data()));
  if (product.twenty_hz) {
    const FlatRate all = flat_rate(product, 1);
    auto padded = [&](std::vector<std::int32_t> v) {
      v.resize(rows * cells, kPackedFill);
      return v;
    };
    std::vector<double> time = all.time_utc;
    time.resize(rows * cells, kJasonTimeFill);
    nc(nc_put_var_double(root, ids_20hz[0], time.data()));
    nc(nc_put_var_int(root, ids_20hz[1], padded(all.latitude).data()));
    nc(nc_put_var_int(root, ids_20hz[2], padded(all.longitude).data()));
    nc(nc_put_var_int(root, ids_20hz[3], padded(all.altitude).data()));
  }
  nc(nc_close(root));
}

}  // namespace

void write_product(const std::string& path, const PackedProduct& product) {
  if (product.layout == "sentinel3") {
    write_sentinel3(path, product);
  } else if (product.layout == "jason") {
    write_jason(path, product);
  } else {
    write_grouped(path, product, product.twenty_hz ? "data_20" : "data_01");
  }
}

}  // namespace samplegen
