// The floor against which the whole run of quelmar is measured: opens a
// product, reads the same five variables and attributes quelmar reads, and
// writes one row per epoch of the same eleven columns and widths, every
// number through std::to_chars, with no interpolation and no geodesy.
//
// Usage: quelmar-reference PRODUCT [sentinel3] > rows.txt
// (sentinel3: the product is of that layout, read at 20 Hz; its UTC epochs
// are printed as they are, without the conversion to TAI.)
#include <netcdf.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(int status, const char* what) {
  if (status != NC_NOERR) {
    std::fprintf(stderr, "reference: %s: %s\n", what, nc_strerror(status));
    std::exit(2);
  }
}

double att(int group, int var, const char* name) {
  double v = 0;
  check(nc_get_att_double(group, var, name, &v), name);
  return v;
}

std::vector<int> ints(int group, const char* name, size_t n) {
  int var;
  check(nc_inq_varid(group, name, &var), name);
  std::vector<int> v(n);
  const size_t start = 0;
  nc_set_var_chunk_cache(group, var, 0, 0, 0.0f);  // read once, as quelmar reads it
  check(nc_get_vara_int(group, var, &start, &n, v.data()), name);
  return v;
}

char* put(char* out, double v, int width, int precision) {
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, precision);
  const int length = static_cast<int>(r.ptr - text);
  for (int i = length; i < width; ++i) *out++ = ' ';
  std::memcpy(out, text, static_cast<size_t>(length));
  return out + length;
}

// Where a product layout keeps the five variables at one rate.
struct Names {
  const char* group;  // "" for the root
  const char* band;   // the ssha's subgroup; "" for the same group
  const char* dimension;
  const char* time;
  const char* latitude;
  const char* longitude;
  const char* altitude;
  const char* ssha;
  const char* semi_major_axis;
};
constexpr Names kGrouped = {"data_01", "ku", "time", "time_tai", "latitude", "longitude", "altitude", "ssha",
                            "ellipsoid_semi_major_axis"};
constexpr Names kSentinel3 = {"", "", "time_20_ku", "time_20_ku", "lat_20_ku", "lon_20_ku", "alt_20_ku",
                              "ssha_20_ku", "semi_major_ellipsoid_axis"};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "sentinel3") != 0)) {
    std::fprintf(stderr, "usage: quelmar-reference PRODUCT [sentinel3]\n");
    return 1;
  }
  const Names& names = argc == 3 ? kSentinel3 : kGrouped;
  int root, data, ku, dim;
  size_t n;
  check(nc_open(argv[1], NC_NOWRITE, &root), "open");
  data = root;
  if (names.group[0] != '\0') check(nc_inq_grp_ncid(root, names.group, &data), names.group);
  ku = data;
  if (names.band[0] != '\0') check(nc_inq_grp_ncid(data, names.band, &ku), names.band);
  check(nc_inq_dimid(data, names.dimension, &dim), names.dimension);
  check(nc_inq_dimlen(data, dim, &n), names.dimension);
  att(root, NC_GLOBAL, names.semi_major_axis);
  att(root, NC_GLOBAL, "ellipsoid_flattening");

  std::vector<double> ttai(n);
  int var;
  const size_t start = 0;
  check(nc_inq_varid(data, names.time, &var), names.time);
  nc_set_var_chunk_cache(data, var, 0, 0, 0.0f);
  check(nc_get_vara_double(data, var, &start, &n, ttai.data()), names.time);
  const std::vector<int> lat = ints(data, names.latitude, n);
  const std::vector<int> lon = ints(data, names.longitude, n);
  const std::vector<int> alt = ints(data, names.altitude, n);
  const std::vector<int> ssha = ints(ku, names.ssha, n);
  int lat_var, lon_var, alt_var, ssha_var;
  nc_inq_varid(data, names.latitude, &lat_var);
  nc_inq_varid(data, names.longitude, &lon_var);
  nc_inq_varid(data, names.altitude, &alt_var);
  nc_inq_varid(ku, names.ssha, &ssha_var);
  const double lat_scale = att(data, lat_var, "scale_factor");
  const double lon_scale = att(data, lon_var, "scale_factor");
  const double alt_scale = att(data, alt_var, "scale_factor");
  const double alt_offset = att(data, alt_var, "add_offset");
  const double ssha_scale = att(ku, ssha_var, "scale_factor");
  int fill;
  check(nc_get_att_int(data, alt_var, "_FillValue", &fill), "_FillValue");
  check(nc_get_att_int(ku, ssha_var, "_FillValue", &fill), "_FillValue");
  check(nc_close(root), "close");

  std::vector<char> buffer(1 << 20);
  char* out = buffer.data();
  for (size_t i = 0; i < n; ++i) {
    if (out > buffer.data() + buffer.size() - 512) {
      std::fwrite(buffer.data(), 1, static_cast<size_t>(out - buffer.data()), stdout);
      out = buffer.data();
    }
    char index[16];
    const auto r = std::to_chars(index, index + sizeof index, i);
    for (int k = static_cast<int>(r.ptr - index); k < 6; ++k) *out++ = ' ';
    std::memcpy(out, index, static_cast<size_t>(r.ptr - index));
    out += r.ptr - index;
    const double la = lat[i] * lat_scale, lo = lon[i] * lon_scale, al = alt[i] * alt_scale + alt_offset;
    const double ss = ssha[i] * ssha_scale;
    const double values[10] = {ttai[i], la, lo, al, la, lo, al, ss - ss, ss, ss};
    static constexpr int kWidth[10] = {18, 12, 12, 15, 12, 12, 15, 12, 12, 12};
    static constexpr int kPrecision[10] = {6, 6, 6, 3, 6, 6, 3, 6, 6, 6};
    for (int c = 0; c < 10; ++c) {
      *out++ = ' ';
      *out++ = ' ';
      out = put(out, values[c], kWidth[c], kPrecision[c]);
    }
    *out++ = '\n';
  }
  std::fwrite(buffer.data(), 1, static_cast<size_t>(out - buffer.data()), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
