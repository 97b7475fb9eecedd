#include "product/product_reader.hpp"

#include <netcdf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "time/leap_second_stamp.hpp"
#include "time/leap_seconds.hpp"
#include "time/time_units.hpp"

namespace {

// Bytes of the widest stored element a variable of the layout may have (a
// double, or a 64-bit integer holding packed values): the unit of the chunk
// caches.
constexpr std::size_t kWidestElement = 8;

// The stored ssha of every epoch of a rate that has none, and its unpacking:
// the short integers' usual fill value.
constexpr std::int32_t kNoSshaFill = 32767;
constexpr double kNoSshaScale = 1.0;

// The attribute of a UTC product's epochs that states TAI - UTC (s) at its
// first epoch, and the one that names the UTC time of a leap second within it.
constexpr const char* kTaiUtcDifference = "tai_utc_difference";
constexpr const char* kLeapSecond = "leap_second";

// Characters of the longest shortest round-trip text of a double
// ("-2.2250738585072014e-308").
constexpr std::size_t kShortestDoubleChars = 32;

}  // namespace

ProductReader::ProductReader(const char* path, const ProductChoice& choice)
    : ProductReader(header_ends(path, choice), choice, InThisProcess{}) {}

const char* ProductReader::header_ends(const char* path, const ProductChoice& choice) {
  if (choice.header_bound > std::chrono::milliseconds::zero() && choice.header_in_child) {
    check_header_ends(path, choice.header_bound, [&] { ProductReader reader(path, choice, InThisProcess{}); });
  }
  return path;
}

ProductReader::ProductReader(const char* path, const ProductChoice& choice, InThisProcess)
    : guard_(choice.header_bound > std::chrono::milliseconds::zero() && !choice.header_in_child
                 ? guard_header_reading(path, choice.header_bound)
                 : nullptr),
      file_(path) {
  std::string why;
  const ProductLayout& layout = find_layout(choice, &why);
  // netCDF-3 files hold no groups: only a layout without them is stored
  // that way, and every other such file is refused as it always was.
  if (file_.classic() && layout.signature == nullptr) file_.refuse_classic();
  header_.layout = &layout;
  header_.rate_hz = choice.rate_hz;
  if (choice.first_rate_held && choice.rate_hz == kRate1Hz && !holds_rate(kRate1Hz) && holds_rate(kRate20Hz)) {
    header_.rate_hz = kRate20Hz;
  }
  const RateItems& items = rate_items(layout, header_.rate_hz);
  file_.set_missing_item_hint("Read as a " + std::string(layout.name) + " product (" + why +
                              "); quelmar reads the layouts " + product_layout_signatures() +
                              "; -layout NAME chooses one");

  find_groups(layout, items);
  // In the order the grouped product was always checked in, so that a file
  // of several faults is told the same first one.
  time_dim_ = file_.dimension(data_group_, items.time_dimension);
  header_.count = file_.dimension_length(data_group_, time_dim_);
  check_epoch_count();
  read_global_attributes(layout, choice);
  find_variables(items);
  check_stated_tai_utc(layout);
  file_.set_missing_item_hint({});

  for (std::size_t k = 0; k < kVariables; ++k) {
    if (ids_[k] < 0) continue;
    chunks_[k] = file_.chunk_length(groups_[k], ids_[k]);
    chunk_epochs_ = std::max(chunk_epochs_, chunks_[k]);
  }
  // Under the header's guard: HDF5 reads the variables' own headers here.
  if (choice.stored_chunks && !file_.classic() && !file_.in_memory()) find_stored_variables(path);
  guard_.reset();
}

void ProductReader::find_stored_variables(const char* path) {
  stored_ = std::make_unique<StoredChunks>(path);
  if (!stored_->open()) return;
  for (std::size_t k = 0; k < kVariables; ++k) {
    if (ids_[k] < 0 || chunks_[k] == 0) continue;
    stored_variables_[k] = stored_->variable(file_.variable_path(groups_[k], ids_[k]), k != kTime, header_.count,
                                             cells_ == 0 ? 1 : cells_);
  }
}

std::size_t ProductReader::stored_variables() const {
  std::size_t n = 0;
  for (const auto& v : stored_variables_) n += v.has_value();
  return n;
}

const ProductLayout& ProductReader::find_layout(const ProductChoice& choice, std::string* why) {
  if (choice.layout != nullptr) {
    *why = "chosen with -layout";
    return *choice.layout;
  }
  const auto layouts = product_layouts();
  for (const ProductLayout& layout : layouts) {
    if (layout.signature != nullptr && file_.has_variable(file_.root(), layout.signature)) {
      *why = std::string("it has the variable ") + layout.signature;
      return layout;
    }
  }
  *why = "no other layout's signature";
  return layouts.back();
}

void ProductReader::find_groups(const ProductLayout& layout, const RateItems& items) {
  const int root = file_.root();
  if (items.time == nullptr) {
    // A layout of 20 Hz positions alone, read at the default 1 Hz, is told
    // how to read it, as a file of one rate is below.
    if (header_.rate_hz == kRate1Hz && holds_rate(kRate20Hz)) {
      std::fprintf(stderr,
                   "ERROR: The product has no %d Hz positions: the %s layout has none; -rate %d reads its %d Hz "
                   "positions\n",
                   kRate1Hz, layout.name, kRate20Hz, kRate20Hz);
    } else {
      std::fprintf(stderr, "ERROR: A %s product has no %d Hz positions\n", layout.name, header_.rate_hz);
    }
    file_.fail();
  }
  // A product of one rate asked for the other is told so, rather than
  // described by the first item the other rate lacks; a product of 20 Hz
  // positions alone, read at the default 1 Hz, is also told how to read it.
  const char* const missing_kind = items.group[0] != '\0' ? "group" : "variable";
  const char* const missing_item = items.group[0] != '\0' ? items.group : items.time;
  if (header_.rate_hz == kRate20Hz) {
    if (!holds_rate(kRate20Hz)) {
      std::fprintf(stderr, "ERROR: The product has no %d Hz positions: no %s %s (%s layout)\n", kRate20Hz,
                   missing_kind, missing_item, layout.name);
      file_.fail();
    }
  } else if (!holds_rate(kRate1Hz) && holds_rate(kRate20Hz)) {
    std::fprintf(stderr,
                 "ERROR: The product has no %d Hz positions: no %s %s (%s layout); -rate %d reads its %d Hz "
                 "positions\n",
                 kRate1Hz, missing_kind, missing_item, layout.name, kRate20Hz, kRate20Hz);
    file_.fail();
  }
  data_group_ = items.group[0] != '\0' ? file_.group(root, items.group) : root;
  band_group_ = data_group_;
  if (items.band_groups[0] != nullptr) {
    // The first band the product has; without any, the fault names the first.
    int id = -1;
    const char* band = items.band_groups[0];
    for (const char* b : items.band_groups) {
      if (b != nullptr && file_.has_group(data_group_, b, &id)) {
        band = b;
        break;
      }
    }
    band_group_ = file_.group(data_group_, band);
  }
}

void ProductReader::read_global_attributes(const ProductLayout& layout, const ProductChoice& choice) {
  const int root = file_.root();
  // The first spelling of the semi-major axis the product has; none: the
  // product states no ellipsoid.
  const char* axis = nullptr;
  for (const char* name : layout.semi_major_axis) {
    if (name != nullptr && file_.has_attribute(root, NC_GLOBAL, name)) {
      axis = name;
      break;
    }
  }
  // The ellipsoid the product states, by its numbers.
  Ellipsoid stated;
  if (axis != nullptr) {
    header_.semi_major_axis_attribute = axis;
    stated.semi_major_axis = file_.attribute_double(root, NC_GLOBAL, axis);
    stated.flattening = file_.attribute_double(root, NC_GLOBAL, layout.flattening);
  }
  // The run's ellipsoid is chosen, and checked, here only: the option's
  // passed valid_ellipsoid when parsed (parse_ellipsoid), the named ones are
  // valid by their numbers, and the product's own is checked below.
  if (choice.ellipsoid) {
    header_.ellipsoid_source = EllipsoidSource::kOption;
    header_.ellipsoid = *choice.ellipsoid;
    // The product's own ellipsoid, replaced, is only compared: the run
    // warns when it differs, and one the product states wrong is no fault.
    if (axis != nullptr && ellipsoids_differ(stated.semi_major_axis, stated.flattening,
                                             header_.ellipsoid.semi_major_axis, header_.ellipsoid.flattening)) {
      header_.replaced_ellipsoid = stated;
    }
  } else if (axis != nullptr) {
    header_.ellipsoid_source = EllipsoidSource::kAttribute;
    header_.ellipsoid = stated;
    // Any epoch would fail to convert on an ellipsoid like these, and the
    // run would still end in success.
    if (!valid_ellipsoid(stated)) {
      std::fprintf(stderr, "ERROR: Invalid reference ellipsoid: semi-major axis %f, flattening %f\n",
                   stated.semi_major_axis, stated.flattening);
      file_.fail();
    }
  } else if (layout.default_ellipsoid != nullptr) {
    header_.ellipsoid_source = EllipsoidSource::kMissionDefault;
    header_.ellipsoid = ellipsoid_of(*find_named_ellipsoid(layout.default_ellipsoid));
  } else {
    header_.ellipsoid_source = EllipsoidSource::kNone;
    if (choice.ellipsoid_required) {
      const char* const expected = layout.semi_major_axis[0] != nullptr ? layout.semi_major_axis[0] : "of its own";
      std::fprintf(stderr,
                   "ERROR: The product states no reference ellipsoid (no global attribute %s): give it with "
                   "-ellipsoid NAME (%s) or -ellipsoid A,INVF (semi-major axis in m, inverse flattening)\n",
                   expected, named_ellipsoid_names().c_str());
      file_.fail();
    }
  }
  // The first spelling of the mission the product has.
  for (const char* name : layout.mission) {
    if (name != nullptr && file_.attribute_text(root, NC_GLOBAL, name, &header_.mission)) break;
  }
}

double ProductReader::packing(int k, const char* attribute) {
  const double value = file_.attribute_double(groups_[k], ids_[k], attribute);
  // One that is not finite makes every unpacked value NaN or infinite, and a
  // NaN passes every tolerance test of the report unwarned: the run would
  // end in success with garbage rows and RMS.
  if (!std::isfinite(value)) {
    std::fprintf(stderr, "ERROR: Invalid packing attribute %s:%s = %f\n", names_[k], attribute, value);
    file_.fail();
  }
  return value;
}

void ProductReader::check_epoch_count() {
  // The report numbers epochs with a 32-bit index: a file claiming billions
  // of epochs is refused before anything else is read.
  if (header_.count > kMaxProductEpochs) {
    std::fprintf(stderr, "ERROR: Could not allocate memory for %zu epochs\n", header_.count);
    file_.fail();
  }
}

void ProductReader::find_variables(const RateItems& items) {
  const int time = time_dim_;
  const char* names[kVariables] = {items.time, items.latitude, items.longitude, items.altitude, items.ssha};
  for (std::size_t k = 0; k < kVariables; ++k) {
    names_[k] = names[k];
    groups_[k] = k == kSsha ? band_group_ : data_group_;
    if (names[k] == nullptr) continue;
    // A layout whose ssha is optional reads a file without it as a rate
    // without ssha.
    if (k == kSsha && header_.layout->ssha_optional && !file_.has_variable(groups_[k], names[k])) {
      names_[k] = nullptr;
      continue;
    }
    const bool packed = k != kTime;
    if (items.two_dimensional) {
      ids_[k] = packed ? file_.packed_variable_2d(groups_[k], names[k], time, &cells_)
                       : file_.variable_2d(groups_[k], names[k], time, &cells_);
    } else {
      ids_[k] = packed ? file_.packed_variable(groups_[k], names[k], time) : file_.variable(groups_[k], names[k], time);
    }
    if (k == kTime) check_epochs(items);
    switch (k) {
      case kLatitude:
        header_.latitude_scale = packing(k, "scale_factor");
        break;
      case kLongitude:
        header_.longitude_scale = packing(k, "scale_factor");
        break;
      case kAltitude:
        header_.altitude_scale = packing(k, "scale_factor");
        header_.altitude_offset = header_.layout->altitude_offset_optional &&
                                          !file_.has_attribute(groups_[k], ids_[k], "add_offset")
                                      ? 0.0
                                      : packing(k, "add_offset");
        header_.altitude_fill = file_.attribute_int(groups_[k], ids_[k], "_FillValue");
        break;
      case kSsha:
        header_.ssha_scale = packing(k, "scale_factor");
        header_.ssha_fill = file_.attribute_int(groups_[k], ids_[k], "_FillValue");
        break;
      default:
        break;
    }
    // Latitudes, longitudes and ssha are unpacked without an offset, as
    // most products store them; one that states any but 0 is refused
    // rather than read wrong.
    if ((k == kLatitude || k == kLongitude || k == kSsha) && file_.has_attribute(groups_[k], ids_[k], "add_offset")) {
      const double offset = packing(k, "add_offset");
      if (offset != 0.0) {
        // The shortest text that reads back as the offset: never "0" for one that is not.
        char text[kShortestDoubleChars];
        const auto printed = std::to_chars(text, text + sizeof text, offset);
        std::fprintf(stderr, "ERROR: Variable %s has add_offset %.*s: quelmar reads it only without an offset\n",
                     names[k], static_cast<int>(printed.ptr - text), text);
        file_.fail_item();
      }
    }
  }
  if (names_[kSsha] == nullptr) {
    header_.has_ssha = false;
    header_.ssha_scale = kNoSshaScale;
    header_.ssha_fill = kNoSshaFill;
  }
  if (items.two_dimensional) {
    // Epochs are the rows' cells; a product too large for the epoch index is refused.
    header_.count = header_.count > kMaxProductEpochs / cells_ ? kMaxProductEpochs + 1 : header_.count * cells_;
    check_epoch_count();
  }
}

void ProductReader::check_epochs(const RateItems& items) {
  const int group = groups_[kTime];
  const int varid = ids_[kTime];
  // Epochs in other units (days since 1950, say) would give a report of
  // nonsense that ends in success: when the epochs have a units attribute,
  // it must denote seconds since 2000-01-01 00:00:00. Without one they are
  // read as they always were.
  std::string units;
  if (file_.attribute_text(group, varid, "units", &units)) {
    switch (classify_time_units(units.c_str())) {
      case TimeUnits::kTaiSeconds:
        break;
      case TimeUnits::kOther:
        std::fprintf(stderr, "ERROR: Variable %s has units \"%s\", expected \"%s\"\n", items.time, units.c_str(),
                     kTaiUnits);
        file_.fail_item();
      case TimeUnits::kNoDatabase:
        std::fprintf(stderr, "ERROR: Could not read the UDUNITS-2 units database to check the units of %s\n",
                     items.time);
        file_.fail();
    }
  }
  if (header_.layout->time_scale != ProductTimeScale::kUtc) return;
  utc_.emplace(current_leap_seconds());
  if (file_.has_attribute(group, varid, "_FillValue")) time_fill_ = file_.attribute_double(group, varid, "_FillValue");
}

void ProductReader::check_stated_tai_utc(const ProductLayout& layout) {
  // The product's own statements of TAI - UTC are checked against the
  // table, never trusted over it or silently overruled. They are made on
  // the 1 Hz UTC epochs, whichever rate is read.
  if (layout.stated_tai_utc == nullptr) return;
  const int root = file_.root();
  int group = root;
  if (layout.rate_1hz.group[0] != '\0' && !file_.has_group(root, layout.rate_1hz.group, &group)) return;
  if (!file_.has_variable(group, layout.stated_tai_utc)) return;
  int varid = -1;
  file_.check(nc_inq_varid(group, layout.stated_tai_utc, &varid));
  const LeapSecondTable& table = current_leap_seconds();
  const std::string name = layout.stated_tai_utc;

  double first = 0.0;
  if (file_.has_attribute(group, varid, kTaiUtcDifference) && file_.first_value(group, varid, &first)) {
    const double stated = file_.attribute_double(group, varid, kTaiUtcDifference);
    UtcToTai utc(table);
    std::int32_t offset = 0;
    std::string fault;
    if (!utc.offset_at(first, &offset, &fault)) {
      std::fprintf(stderr, "ERROR: %s: the first epoch of %s, %f s\n", fault.c_str(), name.c_str(), first);
      file_.fail();
    }
    // In magnitude: SARAL, Jason-2 IGDR and HY-2B products write the
    // difference with the sign of UTC - TAI (-35 for 35 s), under a name
    // and comment that say TAI - UTC. A magnitude that contradicts the
    // table is refused all the same.
    if (std::fabs(stated) != static_cast<double>(offset)) {
      std::fprintf(stderr,
                   "ERROR: Attribute %s:%s = %f contradicts the leap-second table (%s): TAI - UTC is %d s at the "
                   "first epoch, %f s\n",
                   name.c_str(), kTaiUtcDifference, stated, table.source.c_str(), offset, first);
      file_.fail();
    }
  }
  std::string leap;
  if (file_.attribute_text(group, varid, kLeapSecond, &leap)) {
    std::int64_t midnight = 0;
    const LeapSecondStamp stamp = read_leap_second_stamp(leap, &midnight);
    if (stamp == LeapSecondStamp::kInvalid ||
        (stamp == LeapSecondStamp::kLeap && !leap_second_inserted_before(table, midnight))) {
      std::fprintf(stderr, "ERROR: Attribute %s:%s = \"%s\" names no leap second of the leap-second table (%s)\n",
                   name.c_str(), kLeapSecond, leap.c_str(), table.source.c_str());
      file_.fail();
    }
  }
}

void ProductReader::cache_for_slices(std::size_t slice_epochs) {
  for (std::size_t k = 0; k < kVariables; ++k) {
    const std::size_t chunk = chunks_[k];
    if (chunk == 0) continue;
    // A slice that ends inside a chunk leaves it to the next slice: that one
    // must stay cached while the slice reads on into the next chunk.
    const bool aligned = slice_epochs % chunk == 0 || chunk % slice_epochs == 0;
    file_.cache_chunks(groups_[k], ids_[k], (aligned ? 1 : 2) * chunk * kWidestElement);
  }
}

template <typename T>
int ProductReader::read_variable(std::size_t k, std::size_t first, std::size_t count, T* values, std::vector<T>& rows) {
  int status = NC_NOERR;
  if (cells_ == 0) {
    status = file_.read_range(groups_[k], ids_[k], first, count, values);
  } else {
    // The whole rows the epochs lie in, then the epochs out of them.
    const std::size_t first_row = first / cells_;
    const std::size_t row_count = (first + count - 1) / cells_ - first_row + 1;
    rows.resize(row_count * cells_);
    status = file_.read_rows(groups_[k], ids_[k], first_row, row_count, cells_, rows.data());
    if (status == NC_NOERR) std::copy_n(rows.begin() + (first - first_row * cells_), count, values);
  }
  if (status != NC_NOERR) file_.reading_variable(groups_[k], ids_[k]);
  return status;
}

std::shared_ptr<DecodedChunk> ProductReader::stored_chunk(std::size_t k, std::size_t index) {
  if (last_chunk_[k] != nullptr && last_chunk_[k]->index() == index) return last_chunk_[k];
  if (next_chunk_[k] != nullptr && next_chunk_[k]->index() == index) {
    last_chunk_[k] = std::move(next_chunk_[k]);
    return last_chunk_[k];
  }
  // A chunk the file does not hold is the library's to fill, and one HDF5
  // cannot read is the library's to report.
  StoredChunk chunk;
  if (!stored_->read(*stored_variables_[k], index, &chunk) || !chunk.allocated) return nullptr;
  last_chunk_[k] = std::make_shared<DecodedChunk>(*stored_variables_[k], index, std::move(chunk));
  return last_chunk_[k];
}

template <typename T>
int ProductReader::take_variable(std::size_t k, std::size_t first, std::size_t count, T* values, std::vector<T>& rows,
                                 StoredSlice* slice) {
  std::vector<std::shared_ptr<DecodedChunk>>& chunks = slice->chunks[k];
  chunks.clear();
  slice->ahead[k].reset();
  if (stored_variables_[k]) {
    const StoredVariable& v = *stored_variables_[k];
    const std::size_t last = (first + count - 1) / v.chunk_elements;
    for (std::size_t i = first / v.chunk_elements; i <= last; ++i) {
      std::shared_ptr<DecodedChunk> chunk = stored_chunk(k, i);
      if (chunk == nullptr) {
        chunks.clear();
        break;
      }
      chunks.push_back(std::move(chunk));
    }
    if (!chunks.empty()) {
      // Halfway through the last chunk, the next one is read.
      const std::size_t next = (last + 1) * v.chunk_elements;
      if (next < v.elements && first + count > next - v.chunk_elements / 2) {
        if (next_chunk_[k] == nullptr || next_chunk_[k]->index() != last + 1) {
          StoredChunk chunk;
          if (stored_->read(v, last + 1, &chunk) && chunk.allocated) {
            next_chunk_[k] = std::make_shared<DecodedChunk>(v, last + 1, std::move(chunk));
          }
        }
        slice->ahead[k] = next_chunk_[k];
      }
      return NC_NOERR;
    }
  }
  return read_variable(k, first, count, values, rows);
}

int ProductReader::read_stored(std::size_t first, std::size_t count, StoredSlice* slice, const ProductValues& into) {
  slice->first = first;
  slice->count = count;
  slice->status = NC_NOERR;
  slice->failed = kVariables;
  slice->fault = {};
  for (auto& chunks : slice->chunks) chunks.clear();
  for (auto& chunk : slice->ahead) chunk.reset();
  if (count == 0) return NC_NOERR;
  std::int32_t* const packed[kVariables] = {nullptr, into.latitude, into.longitude, into.altitude, into.ssha};
  for (std::size_t k = 0; k < kVariables && slice->status == NC_NOERR; ++k) {
    if (k == kSsha && ids_[kSsha] < 0) {
      std::fill_n(into.ssha, count, kNoSshaFill);
      continue;
    }
    slice->status = k == kTime ? take_variable(k, first, count, into.time_tai, row_doubles_, slice)
                               : take_variable(k, first, count, packed[k], row_ints_, slice);
    if (slice->status != NC_NOERR) slice->failed = k;
  }
  return slice->status;
}

int ProductReader::finish(StoredSlice* slice, const ProductValues& into) const {
  if (slice->count == 0) return NC_NOERR;
  // The variables' chunks are decoded starting from a different variable in
  // each slice, so that the threads that reach a new chunk of every variable
  // at once decode them side by side rather than wait for each other.
  const std::size_t start = slice->first / slice->count % kVariables;
  for (std::size_t j = 0; j < kVariables; ++j) {
    const std::size_t k = (start + j) % kVariables;
    if (k < slice->failed) {
      for (const auto& chunk : slice->chunks[k]) static_cast<void>(chunk->decode());
    }
  }
  std::int32_t* const packed[kVariables] = {nullptr, into.latitude, into.longitude, into.altitude, into.ssha};
  for (std::size_t k = 0; k < slice->failed; ++k) {
    std::size_t at = slice->first;
    const std::size_t end = slice->first + slice->count;
    for (const auto& chunk : slice->chunks[k]) {
      const StoredVariable& v = *stored_variables_[k];
      if (!chunk->decode().empty()) {
        const std::size_t from = chunk->index() * v.chunk_elements;
        slice->fault = {k, "Stored chunk " + std::to_string(chunk->index()) + " (epochs " + std::to_string(from) +
                               " to " + std::to_string(std::min(from + v.chunk_elements, header_.count) - 1) +
                               ") is damaged: " + chunk->decode()};
        return kChunkDamaged;
      }
      const std::size_t n = std::min(end, (chunk->index() + 1) * v.chunk_elements) - at;
      if (k == kTime) {
        chunk->copy(at, n, into.time_tai + (at - slice->first));
      } else {
        chunk->copy(at, n, packed[k] + (at - slice->first));
      }
      at += n;
    }
    slice->chunks[k].clear();
    if (slice->ahead[k] != nullptr) {
      slice->ahead[k]->decode_unless_busy();
      slice->ahead[k].reset();
    }
    if (k == kTime && utc_) {
      // The conversion keeps the span of its last offset: a copy per slice.
      UtcToTai utc = *utc_;
      const std::size_t done = utc.convert(into.time_tai, slice->count, time_fill_, &slice->fault.text);
      if (done < slice->count) {
        slice->fault.variable = kTime;
        slice->fault.text += " at epoch " + std::to_string(slice->first + done);
        return kEpochNotConverted;
      }
    }
  }
  if (slice->status != NC_NOERR) slice->fault.variable = slice->failed;
  return slice->status;
}

bool ProductReader::holds_rate(int rate_hz) {
  const RateItems& items = rate_items(*header_.layout, rate_hz);
  if (items.time == nullptr) return false;
  int id = -1;
  return items.group[0] != '\0' ? file_.has_group(file_.root(), items.group, &id)
                                : file_.has_variable(file_.root(), items.time);
}

int ProductReader::read_epochs(std::size_t first, std::size_t count, double tai[]) {
  if (count == 0) return NC_NOERR;
  const int status = read_variable(kTime, first, count, tai, row_doubles_);
  if (status == NC_NOERR && utc_) {
    const std::size_t done = utc_->convert(tai, count, time_fill_, &conversion_fault_);
    if (done < count) {
      conversion_fault_ += " at epoch " + std::to_string(first + done);
      file_.reading_variable(groups_[kTime], ids_[kTime]);
      return kEpochNotConverted;
    }
  }
  return status;
}

int ProductReader::read(std::size_t first, std::size_t count, const ProductValues& into) {
  if (count == 0) return NC_NOERR;
  // In the order the whole product used to be read, so that the failure
  // named is the one of the first variable that fails. The variable that
  // fails is recorded as the item being read, which the failure's message names.
  int status = read_epochs(first, count, into.time_tai);
  if (status == kEpochNotConverted) return status;
  if (status == NC_NOERR) status = read_variable(kLatitude, first, count, into.latitude, row_ints_);
  if (status == NC_NOERR) status = read_variable(kLongitude, first, count, into.longitude, row_ints_);
  if (status == NC_NOERR) status = read_variable(kAltitude, first, count, into.altitude, row_ints_);
  if (status == NC_NOERR) {
    if (ids_[kSsha] >= 0) {
      status = read_variable(kSsha, first, count, into.ssha, row_ints_);
    } else {
      std::fill_n(into.ssha, count, kNoSshaFill);
    }
  }
  return status;
}

void ProductReader::close() {
  for (auto& chunk : last_chunk_) chunk.reset();
  for (auto& chunk : next_chunk_) chunk.reset();
  stored_.reset();
  file_.close();
}

void ProductReader::fail(int status, const SliceFault& fault) {
  if (status == kChunkDamaged || status == kEpochNotConverted) {
    std::fprintf(stderr, "ERROR: %s\n", fault.text.c_str());
    file_.reading_variable(groups_[fault.variable], ids_[fault.variable]);
    file_.fail_item();
  }
  file_.reading_variable(groups_[fault.variable], ids_[fault.variable]);
  fail(status);
}

void ProductReader::fail(int status) {
  if (status == kEpochNotConverted) {
    std::fprintf(stderr, "ERROR: %s\n", conversion_fault_.c_str());
    file_.fail_item();
  }
  file_.check(status == NC_NOERR ? NC_EINTERNAL : status);
  file_.fail();  // not reached: check() ends the process for any failing status
}
