#include "product/readncproduct.hpp"

#include <netcdf.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <new>
#include <string>

#include <unistd.h>

#include "product/product_file.hpp"
#include "product/time_units.hpp"

namespace {

// A heap array of `count` elements, or null when it cannot be allocated.
template <typename T>
std::unique_ptr<T[]> allocate(std::size_t count) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

// Heap bytes the five arrays take per epoch.
constexpr std::uint64_t kBytesPerEpoch = sizeof(double) + 4 * sizeof(std::int32_t);

// Whether arrays for `count` epochs may be allocated at all: the report
// numbers epochs with a 32-bit index, and arrays larger than the machine's
// physical memory could only be filled by swapping or by the out-of-memory
// killer. A file claiming billions of epochs is refused here before an
// allocation is tried: above 2^31 - 1 on any machine, below that when the
// machine could not hold the arrays.
bool epochs_fit(std::size_t count) {
  if (count > kMaxProductEpochs) return false;
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return true;  // unknown: the allocation decides
  // count * 24 < 2^36, and no machine's memory size overflows 64 bits.
  return count * kBytesPerEpoch <= static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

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

void readncproduct(const char* path, ncproduct* product) {
  ProductFile file(path);
  const int root = file.root();
  const int data = file.group(root, "data_01");
  const int ku = file.group(data, "ku");
  const int time = file.dimension(data, "time");
  const std::size_t count = file.dimension_length(data, time);

  // All five arrays before anything is read.
  product->count = count;
  if (epochs_fit(count)) {
    product->time_tai = allocate<double>(count);
    product->latitude = allocate<std::int32_t>(count);
    product->longitude = allocate<std::int32_t>(count);
    product->altitude = allocate<std::int32_t>(count);
    product->ssha = allocate<std::int32_t>(count);
  }
  if (!product->time_tai || !product->latitude || !product->longitude || !product->altitude || !product->ssha) {
    std::fprintf(stderr, "ERROR: Could not allocate memory for %zu epochs\n", count);
    file.fail();
  }

  product->semi_major_axis = file.attribute_double(root, NC_GLOBAL, "ellipsoid_semi_major_axis");
  product->flattening = file.attribute_double(root, NC_GLOBAL, "ellipsoid_flattening");
  // Any epoch would fail to convert on an ellipsoid like these, and the run
  // would still end in success.
  if (!valid_ellipsoid(product->semi_major_axis, product->flattening)) {
    std::fprintf(stderr, "ERROR: Invalid reference ellipsoid: semi-major axis %f, flattening %f\n",
                 product->semi_major_axis, product->flattening);
    file.fail();
  }

  const int time_tai = file.read_variable(data, "time_tai", time, count, product->time_tai.get());
  check_time_units(file, data, time_tai);

  const int latitude = file.read_variable(data, "latitude", time, count, product->latitude.get());
  product->latitude_scale = packing_attribute(file, data, latitude, "latitude", "scale_factor");

  const int longitude = file.read_variable(data, "longitude", time, count, product->longitude.get());
  product->longitude_scale = packing_attribute(file, data, longitude, "longitude", "scale_factor");

  const int altitude = file.read_variable(data, "altitude", time, count, product->altitude.get());
  product->altitude_scale = packing_attribute(file, data, altitude, "altitude", "scale_factor");
  product->altitude_offset = packing_attribute(file, data, altitude, "altitude", "add_offset");
  product->altitude_fill = file.attribute_int(data, altitude, "_FillValue");

  const int ssha = file.read_variable(ku, "ssha", time, count, product->ssha.get());
  product->ssha_scale = packing_attribute(file, ku, ssha, "ssha", "scale_factor");
  product->ssha_fill = file.attribute_int(ku, ssha, "_FillValue");

  file.close();
}
