#include "product/product_reader.hpp"

#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "product/time_units.hpp"

namespace {

// Bytes of the widest stored element a variable of the layout may have (a
// double, or a 64-bit integer holding packed values): the unit of the chunk
// caches.
constexpr std::size_t kWidestElement = 8;

// A semi-major axis and flattening that describe an ellipsoid the geodetic
// conversion can work on. Written so that NaN fails every test.
bool valid_ellipsoid(double a, double f) {
  return std::isfinite(a) && a > 0.0 && std::isfinite(f) && f >= 0.0 && f < 1.0;
}

// Reads the packing attribute `name` (scale_factor or add_offset) of the
// variable `variable`. One that is not finite makes every unpacked value NaN
// or infinite, and a NaN passes every tolerance test of the report unwarned:
// the run would end in success with garbage rows and RMS.
double packing_attribute(ProductFile& file, int group, int varid, const char* variable, const char* name) {
  const double value = file.attribute_double(group, varid, name);
  if (!std::isfinite(value)) {
    std::fprintf(stderr, "ERROR: Invalid packing attribute %s:%s = %f\n", variable, name, value);
    file.fail();
  }
  return value;
}

// The epochs are read as TAI seconds since 2000-01-01 00:00:00. Epochs in
// other units (days since 1950, say) would give a report of nonsense that
// ends in success: when time_tai has a units attribute, it must denote
// those seconds. Without one the epochs are read as they always were.
void check_time_units(ProductFile& file, int group, int time_tai) {
  std::string units;
  if (!file.attribute_text(group, time_tai, "units", &units)) return;
  switch (classify_time_units(units.c_str())) {
    case TimeUnits::kTaiSeconds:
      return;
    case TimeUnits::kOther:
      std::fprintf(stderr, "ERROR: Variable time_tai has units \"%s\", expected \"%s\"\n", units.c_str(), kTaiUnits);
      file.fail_item();
    case TimeUnits::kNoDatabase:
      std::fputs("ERROR: Could not read the UDUNITS-2 units database to check the units of time_tai\n", stderr);
      file.fail();
  }
}

}  // namespace

ProductReader::ProductReader(const char* path) : file_(path) {
  const int root = file_.root();
  data_ = file_.group(root, "data_01");
  ku_ = file_.group(data_, "ku");
  const int time = file_.dimension(data_, "time");
  header_.count = file_.dimension_length(data_, time);
  // The report numbers epochs with a 32-bit index: a file claiming billions
  // of epochs is refused before anything else is read.
  if (header_.count > kMaxProductEpochs) {
    std::fprintf(stderr, "ERROR: Could not allocate memory for %zu epochs\n", header_.count);
    file_.fail();
  }

  header_.semi_major_axis = file_.attribute_double(root, NC_GLOBAL, "ellipsoid_semi_major_axis");
  header_.flattening = file_.attribute_double(root, NC_GLOBAL, "ellipsoid_flattening");
  // Any epoch would fail to convert on an ellipsoid like these, and the run
  // would still end in success.
  if (!valid_ellipsoid(header_.semi_major_axis, header_.flattening)) {
    std::fprintf(stderr, "ERROR: Invalid reference ellipsoid: semi-major axis %f, flattening %f\n",
                 header_.semi_major_axis, header_.flattening);
    file_.fail();
  }

  time_tai_ = file_.variable(data_, "time_tai", time);
  check_time_units(file_, data_, time_tai_);

  latitude_ = file_.packed_variable(data_, "latitude", time);
  header_.latitude_scale = packing_attribute(file_, data_, latitude_, "latitude", "scale_factor");

  longitude_ = file_.packed_variable(data_, "longitude", time);
  header_.longitude_scale = packing_attribute(file_, data_, longitude_, "longitude", "scale_factor");

  altitude_ = file_.packed_variable(data_, "altitude", time);
  header_.altitude_scale = packing_attribute(file_, data_, altitude_, "altitude", "scale_factor");
  header_.altitude_offset = packing_attribute(file_, data_, altitude_, "altitude", "add_offset");
  header_.altitude_fill = file_.attribute_int(data_, altitude_, "_FillValue");

  ssha_ = file_.packed_variable(ku_, "ssha", time);
  header_.ssha_scale = packing_attribute(file_, ku_, ssha_, "ssha", "scale_factor");
  header_.ssha_fill = file_.attribute_int(ku_, ssha_, "_FillValue");

  for (std::size_t k = 0; k < kVariables; ++k) {
    chunks_[k] = file_.chunk_length(group(k), variable(k));
    chunk_epochs_ = std::max(chunk_epochs_, chunks_[k]);
  }
}

void ProductReader::cache_for_slices(std::size_t slice_epochs) {
  for (std::size_t k = 0; k < kVariables; ++k) {
    const std::size_t chunk = chunks_[k];
    if (chunk == 0) continue;
    // A slice that ends inside a chunk leaves it to the next slice: that one
    // must stay cached while the slice reads on into the next chunk.
    const bool aligned = slice_epochs % chunk == 0 || chunk % slice_epochs == 0;
    file_.cache_chunks(group(k), variable(k), (aligned ? 1 : 2) * chunk * kWidestElement);
  }
}

int ProductReader::read(std::size_t first, std::size_t count, const ProductValues& into) {
  if (count == 0) return NC_NOERR;
  // In the order the whole product used to be read, so that the failure
  // named is the one of the first variable that fails.
  // The variable that fails is recorded as the item being read, which the
  // failure's message names.
  const auto read = [&](int group, int varid, auto* values) {
    const int status = file_.read_range(group, varid, first, count, values);
    if (status != NC_NOERR) file_.reading_variable(group, varid);
    return status;
  };
  int status = read(data_, time_tai_, into.time_tai);
  if (status == NC_NOERR) status = read(data_, latitude_, into.latitude);
  if (status == NC_NOERR) status = read(data_, longitude_, into.longitude);
  if (status == NC_NOERR) status = read(data_, altitude_, into.altitude);
  if (status == NC_NOERR) status = read(ku_, ssha_, into.ssha);
  return status;
}

void ProductReader::fail(int status) {
  file_.check(status == NC_NOERR ? NC_EINTERNAL : status);
  file_.fail();  // not reached: check() ends the process for any failing status
}
