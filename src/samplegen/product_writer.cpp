#include "product_writer.hpp"

#include <netcdf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "sample_layouts.hpp"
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
// The 20 Hz epochs of one second.
constexpr std::size_t kCellsPerSecond = 20;
// The fill value of Jason's 20 Hz epochs: 2^64, as its products have it.
constexpr double kJasonTimeFill = 18446744073709551616.0;
// What follows the text of a NUL-padded text attribute: a NUL and garbage
// bytes, as HY-2B products have them (there the padding fills fixed-size
// fields; here it has one length).
constexpr std::string_view kTextPadding{"\0\0\0A\xe3M\0\0\0\0\0x\0\0|\x8d\x7f", 17};

// Checks the status of every netCDF call on one file and writes its
// attributes in the file's conventions.
class NcCheck {
 public:
  NcCheck(const std::string& path, const ProductConventions& conventions, bool netcdf4)
      : path_(path), conventions_(conventions), netcdf4_(netcdf4) {}
  // Returns at once when `status` is NC_NOERR; otherwise writes the library's
  // message and ends the process with kExitNetcdf.
  void operator()(int status) const {
    if (status == NC_NOERR) return;
    std::fprintf(stderr, "quelmar-samplegen: %s: %s\n", path_.c_str(), nc_strerror(status));
    exit_process(kExitNetcdf);
  }

  // Defines a variable of `type` along the `ndims` dimensions `dims`, of
  // lengths `lengths` (each above 0), in `group`; returns its id. In a
  // netCDF-4 file it is deflated in chunks of whole rows; a netCDF-3 file
  // stores it as it is.
  int variable(int group, const char* name, nc_type type, int ndims, const int* dims,
               const std::size_t* lengths) const {
    int var = 0;
    (*this)(nc_def_var(group, name, type, ndims, dims, &var));
    if (!netcdf4_) return var;
    std::size_t chunk[2] = {std::min(lengths[0], kMaxChunk), ndims > 1 ? lengths[1] : 0};
    (*this)(nc_def_var_chunking(group, var, NC_CHUNKED, chunk));
    (*this)(nc_def_var_deflate(group, var, kShuffle, kDeflate, kDeflateLevel));
    return var;
  }
  // A text attribute: NC_STRING for a variable's with string_attributes,
  // otherwise NC_CHAR, NUL-padded with nul_padded_text.
  void text(int group, int var, const char* name, std::string_view value) const {
    std::string stored(value);
    if (conventions_.string_attributes && var != NC_GLOBAL) {
      const char* values[1] = {stored.c_str()};
      (*this)(nc_put_att_string(group, var, name, 1, values));
      return;
    }
    if (conventions_.nul_padded_text) stored += kTextPadding;
    (*this)(nc_put_att_text(group, var, name, stored.size(), stored.data()));
  }
  void real(int group, int var, const char* name, double value) const {
    (*this)(nc_put_att_double(group, var, name, NC_DOUBLE, 1, &value));
  }
  void integer(int group, int var, const char* name, int value) const {
    (*this)(nc_put_att_int(group, var, name, NC_INT, 1, &value));
  }

 private:
  const std::string& path_;
  const ProductConventions& conventions_;
  bool netcdf4_;
};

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

// One rate of the layout as written: where, which epochs (every step-th),
// and the ids of its group, band group and variables once defined.
struct WrittenRate {
  const SampleRate* rate;
  std::size_t step;
  int group = 0;
  int band = 0;
  int ndims = 1;
  int dims[2] = {0, 0};
  std::size_t lengths[2] = {0, 0};
  int ids[5] = {0, 0, 0, 0, 0};
};

// The rates of `layout` that a product of 20 Hz epochs (`twenty_hz`) or of
// 1 Hz ones has.
std::vector<WrittenRate> written_rates(const SampleLayout& layout, bool twenty_hz) {
  std::vector<WrittenRate> rates = {{&layout.rate_1hz, twenty_hz ? kCellsPerSecond : 1}};
  if (twenty_hz) rates.push_back({&layout.rate_20hz, 1});
  return rates;
}

// The variables of a rate, in the order defined and written, with the
// packed values each takes from the product (null for the epochs).
struct VariableSlot {
  const SampleVariable SampleRate::*variable;
  const std::vector<std::int32_t> PackedProduct::*values;
};
constexpr VariableSlot kSlots[5] = {
    {&SampleRate::time, nullptr},
    {&SampleRate::latitude, &PackedProduct::latitude},
    {&SampleRate::longitude, &PackedProduct::longitude},
    {&SampleRate::altitude, &PackedProduct::altitude},
    {&SampleRate::ssha, &PackedProduct::ssha},
};
constexpr std::size_t kSshaSlot = 4;

// The file's layout and what each attribute value of sample_layouts.hpp is.
class ProductFile {
 public:
  ProductFile(const std::string& path, const PackedProduct& product, const SampleLayout& layout)
      : product_(product), layout_(layout), nc_(path, product.conventions, layout.netcdf4) {}

  void write(const std::string& path) {
    const ProductConventions& c = product_.conventions;
    int root = 0;
    nc_(nc_create(path.c_str(), (layout_.netcdf4 ? NC_NETCDF4 : 0) | NC_CLOBBER, &root));
    nc_.text(root, NC_GLOBAL, "title", product_.title);
    const char* mission = c.mission_attribute.empty() ? layout_.mission_attribute : c.mission_attribute.c_str();
    if (mission != nullptr) nc_.text(root, NC_GLOBAL, mission, layout_.mission);
    if (c.ellipsoid && layout_.semi_major_axis != nullptr) {
      nc_.real(root, NC_GLOBAL, layout_.semi_major_axis, product_.semi_major_axis);
      nc_.real(root, NC_GLOBAL, layout_.flattening, product_.flattening);
    }
    std::vector<WrittenRate> rates = written_rates(layout_, product_.twenty_hz || layout_.twenty_hz_only);
    for (std::size_t r = 0; r < rates.size(); ++r) define(root, rates[r], r == 0 ? nullptr : &rates[0]);
    nc_(nc_enddef(root));
    for (const WrittenRate& rate : rates) put(rate);
    nc_(nc_close(root));
  }

 private:
  // Defines the group, dimensions and variables of `rate`; a two-dimensional
  // rate's rows are those of `first`, the file's first rate.
  void define(int root, WrittenRate& rate, const WrittenRate* first) {
    const SampleRate& names = *rate.rate;
    rate.group = root;
    if (*names.group != '\0') nc_(nc_def_grp(root, names.group, &rate.group));
    const std::size_t n = (product_.time_tai.size() + rate.step - 1) / rate.step;
    if (names.two_dimensional) {
      rate.ndims = 2;
      rate.dims[0] = first->dims[0];
      rate.lengths[0] = first->lengths[0];
      rate.lengths[1] = kCellsPerSecond;
      nc_(nc_def_dim(rate.group, names.dimension, kCellsPerSecond, &rate.dims[1]));
    } else {
      rate.lengths[0] = n;
      nc_(nc_def_dim(rate.group, names.dimension, n, &rate.dims[0]));
    }
    for (std::size_t k = 0; k < std::size(kSlots); ++k) {
      const SampleVariable& v = names.*kSlots[k].variable;
      if (!written(k, v)) continue;
      int group = rate.group;
      if (k == kSshaSlot && names.band_group != nullptr) {
        nc_(nc_def_grp(rate.group, names.band_group, &rate.band));
        group = rate.band;
      }
      rate.ids[k] = nc_.variable(group, v.name, k == 0 ? NC_DOUBLE : NC_INT, rate.ndims, rate.dims, rate.lengths);
      for (const SampleAttribute& a : v.attributes) attribute(group, rate.ids[k], a);
    }
  }

  // Whether the variable of slot `k`, `v`, is written.
  bool written(std::size_t k, const SampleVariable& v) const {
    return v.name != nullptr && (k != kSshaSlot || product_.conventions.ssha);
  }

  void attribute(int group, int var, const SampleAttribute& a) const {
    switch (a.value) {
      case AttributeValue::kText: nc_.text(group, var, a.name, a.text); break;
      case AttributeValue::kLatitudeScale: nc_.real(group, var, a.name, product_.latitude_scale); break;
      case AttributeValue::kLongitudeScale: nc_.real(group, var, a.name, product_.longitude_scale); break;
      case AttributeValue::kAltitudeScale: nc_.real(group, var, a.name, product_.altitude_scale); break;
      case AttributeValue::kAltitudeOffset: nc_.real(group, var, a.name, product_.altitude_offset); break;
      case AttributeValue::kSshaScale: nc_.real(group, var, a.name, product_.ssha_scale); break;
      case AttributeValue::kZero: nc_.real(group, var, a.name, 0.0); break;
      case AttributeValue::kFill: nc_.integer(group, var, a.name, product_.fill); break;
      case AttributeValue::kTimeFill: nc_.real(group, var, a.name, kJasonTimeFill); break;
      case AttributeValue::kTaiUtcDifference: {
        const double tai_minus_utc = tai_minus_utc_at_tai(product_.time_tai.front());
        nc_.real(group, var, a.name, product_.conventions.tai_utc_negative ? -tai_minus_utc : tai_minus_utc);
        break;
      }
      case AttributeValue::kNoLeapSecond: nc_.text(group, var, a.name, product_.conventions.no_leap_second); break;
    }
  }

  // Writes the values of `rate`; a two-dimensional rate's empty cells hold fill values.
  void put(const WrittenRate& rate) const {
    const std::size_t cells = rate.ndims == 2 ? rate.lengths[0] * rate.lengths[1] : 0;
    const SampleRate& names = *rate.rate;
    for (std::size_t k = 0; k < std::size(kSlots); ++k) {
      if (!written(k, names.*kSlots[k].variable)) continue;
      const int group = k == kSshaSlot && names.band_group != nullptr ? rate.band : rate.group;
      if (k == 0) {
        const std::vector<double> tai = every(product_.time_tai, rate.step);
        std::vector<double> time = layout_.tai_epochs ? tai : utc_epochs(tai);
        if (cells != 0) time.resize(cells, kJasonTimeFill);
        nc_(nc_put_var_double(group, rate.ids[k], time.data()));
      } else {
        std::vector<std::int32_t> values = every(product_.*kSlots[k].values, rate.step);
        if (cells != 0) values.resize(cells, product_.fill);
        nc_(nc_put_var_int(group, rate.ids[k], values.data()));
      }
    }
  }

  const PackedProduct& product_;
  const SampleLayout& layout_;
  const NcCheck nc_;
};

}  // namespace

void write_product(const std::string& path, const PackedProduct& product) {
  const SampleLayout* layout = find_sample_layout(product.layout);
  if (layout == nullptr) {
    std::fprintf(stderr, "quelmar-samplegen: %s: no layout %s\n", path.c_str(), product.layout.c_str());
    exit_process(kExitFailure);
  }
  ProductFile(path, product, *layout).write(path);
}

}  // namespace samplegen
