// The -diffs file: CF-1.8 netCDF-4, one record per product epoch, each
// variable chunked along time and compressed (shuffle, then deflate).
//
// Where the time goes, on a one-day 20 Hz product (1.7 million epochs, 150 MB
// of values): the deflate of the noisy low bytes of the doubles (the orbit's
// latitude, longitude and height, the altitude difference, the corrected
// ssha) and of the three float components, which shrink only to 35 to 85 %
// of their size; the product's packed integers and the epochs compress well
// and cheaply. Through the library, all of it ran on one thread (the
// library's write of a chunk filters it), zlib's deflate alone taking some
// 1.7 s, three times the rest of the run. So the chunks are made here, on the
// comparison's threads, as HDF5's standard filters make them (shuffle, then
// a zlib stream), and written as they are (H5Dwrite_chunk) in chunk order.
//
// The encoder and the chunk length, measured with bench/bench_diffs_deflate
// on the 20 Hz day's series (one thread; README, "The differences file"):
// zlib at level 1 takes 2.2 s of processor time for 71.3 MB; libdeflate at
// level 2 1.35 s for 69.0 MB; with the leading byte planes that are noise
// stored as they are (shuffle_deflate.hpp), 0.69 s for the same 69.0 MB.
// Chunks of 16384 epochs: 8192 and 32768 take 3 % and 2 % more time (0.619
// and 0.611 s against 0.600 s) for 0.6 % more and 0.5 % less (69.37 and
// 68.60 MB against 68.96 MB); a chunk holds some 1.5 MB of values until it is
// compressed (drop_values), then only what it stores.
#include "report/diffs_file.hpp"

#include <hdf5.h>
#include <malloc.h>
#include <netcdf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <type_traits>

#include "io/fatal_guard.hpp"
#include "io/process_exit.hpp"
#include "io/reuse_pool.hpp"
#include "io/same_file.hpp"
#include "product/netcdf_lock.hpp"
#include "report/shuffle_deflate.hpp"
#include "time/ntp_date.hpp"
#include "version.hpp"

static_assert(std::is_same_v<hid_t, std::int64_t>, "HDF5 ids are kept as 64-bit integers");

namespace {

// Deflate level 2 of libdeflate: 3 to 4 % smaller than level 1 on these series,
// and as fast once the noise is stored (see above).
constexpr int kDeflateLevel = 2;
constexpr DeflateEncoder kEncoder = DeflateEncoder::kLibdeflateNoiseStored;
constexpr double kDoubleFill = NC_FILL_DOUBLE;
constexpr float kFloatFill = NC_FILL_FLOAT;
constexpr int kIntFill = NC_FILL_INT;
constexpr int kAllocatorMapThreshold = 64 << 20;   // bytes: larger blocks alone are mapped
constexpr int kAllocatorTrimThreshold = 256 << 20;  // bytes of free heap kept before returning any

// The temporary that a run ending early removes; empty once renamed or
// removed. One -diffs file at a time.
std::string g_temporary;

// At exit, or when the run's DiffsFile goes away unfinished (a run of a
// batch that failed): removes the temporary. At exit it runs before the
// netCDF and HDF5 libraries' own exit handlers, which were registered before
// it (and close what is still open).
void abandon_file() {
  if (!g_temporary.empty()) unlink(g_temporary.c_str());
  g_temporary.clear();
  remove_on_fatal_end(nullptr);
}

[[noreturn]] void fail(const char* format, const std::string& path, const char* why = "") {
  std::fprintf(stderr, format, path.c_str(), why);
  exit_process(kExitFailure);
}

}  // namespace

std::string utc_now() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

namespace {

// The netCDF type of values of `type`.
nc_type netcdf_type(DiffsType type) {
  switch (type) {
    case DiffsType::kDouble: return NC_DOUBLE;
    case DiffsType::kFloat: return NC_FLOAT;
    case DiffsType::kInt: return NC_INT;
    case DiffsType::kByte: return NC_BYTE;
  }
  return NC_NAT;
}

// The HDF5 memory type of values of `type`.
hid_t hdf5_type(DiffsType type) {
  switch (type) {
    case DiffsType::kDouble: return H5T_NATIVE_DOUBLE;
    case DiffsType::kFloat: return H5T_NATIVE_FLOAT;
    case DiffsType::kInt: return H5T_NATIVE_INT;
    case DiffsType::kByte: return H5T_NATIVE_SCHAR;
  }
  return H5T_NATIVE_SCHAR;
}

// The fill value of values of `type`, as netCDF's default fills.
const void* fill_value(DiffsType type) {
  static constexpr signed char kByteFill = NC_FILL_BYTE;
  switch (type) {
    case DiffsType::kDouble: return &kDoubleFill;
    case DiffsType::kFloat: return &kFloatFill;
    case DiffsType::kInt: return &kIntFill;
    case DiffsType::kByte: return &kByteFill;
  }
  return nullptr;
}

// The encoder's scratch for a variable's chunk (its bytes shuffled, its
// stream until the chunk keeps it), some 130 kB, for whichever thread
// compresses next.
struct EncoderScratch {
  std::vector<unsigned char> shuffled, stream;
};
ReusePool<EncoderScratch>& encoder_scratch() {
  static ReusePool<EncoderScratch> pool;
  return pool;
}

// Every series of `chunk`, for one operation on all of them.
template <typename F>
void for_each_series(DiffsChunk& c, F f) {
  for (auto* v : {&c.time, &c.time_tai, &c.orbit_latitude, &c.orbit_longitude, &c.orbit_height,
                  &c.altitude_difference, &c.corrected_ssha}) {
    f(*v);
  }
  for (auto* v : {&c.radial, &c.along_track, &c.cross_track, &c.along_speed}) f(*v);
  for (auto* v : {&c.latitude, &c.longitude, &c.altitude, &c.ssha}) f(*v);
  f(c.status);
  f(c.warnings);
}

}  // namespace

const void* DiffsChunk::values(DiffsVariable variable, std::size_t* element_size) const {
  auto of = [&](const auto& v) -> const void* {
    *element_size = sizeof(v[0]);
    return v.data();
  };
  switch (variable) {
    case kDiffsTime: return of(time);
    case kDiffsTimeTai: return of(time_tai);
    case kDiffsStatus: return of(status);
    case kDiffsWarnings: return of(warnings);
    case kDiffsLatitude: return of(latitude);
    case kDiffsLongitude: return of(longitude);
    case kDiffsAltitude: return of(altitude);
    case kDiffsOrbitLatitude: return of(orbit_latitude);
    case kDiffsOrbitLongitude: return of(orbit_longitude);
    case kDiffsOrbitHeight: return of(orbit_height);
    case kDiffsAltitudeDifference: return of(altitude_difference);
    case kDiffsSsha: return of(ssha);
    case kDiffsCorrectedSsha: return of(corrected_ssha);
    case kDiffsRadial: return of(radial);
    case kDiffsAlongTrack: return of(along_track);
    case kDiffsCrossTrack: return of(cross_track);
    case kDiffsAlongSpeed: return of(along_speed);
    case kDiffsVariables: break;
  }
  *element_size = 0;
  return nullptr;
}

void DiffsChunk::reset(std::size_t first_epoch, std::size_t epochs) {
  first = first_epoch;
  count = epochs;
  filled = 0;
  compressed.fill(false);
  for_each_series(*this, [epochs](auto& v) { v.resize(epochs); });
}

void DiffsFile::check(int status) const {
  if (status != NC_NOERR) fail("ERROR: Could not write diffs file %s: %s\n", path_, nc_strerror(status));
}

void DiffsFile::fail_write(const std::string& why) const {
  fail("ERROR: Could not write diffs file %s: %s\n", path_, why.c_str());
}

std::string create_diffs_temporary(const char* path, std::span<const char* const> inputs) {
  const std::string target = path;
  for (const char* input : inputs) {
    if (same_file(path, input)) fail("ERROR: Diffs file %s is an input file\n%s", target);
  }
  // A directory at `path` would be found only by the final rename.
  struct stat st;
  if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) fail("ERROR: Could not open diffs file %s\n%s", target);
  std::string temporary = target + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) fail("ERROR: Could not open diffs file %s\n%s", target);
  // mkstemp makes the file private (0600); the -diffs file gets the mode of
  // any new file, 0666 less the umask.
  const mode_t mask = umask(0);
  umask(mask);
  const bool opened = fchmod(fd, 0666 & ~mask) == 0;
  close(fd);
  if (!opened) {
    unlink(temporary.c_str());
    fail("ERROR: Could not open diffs file %s\n%s", target);
  }
  g_temporary = temporary;
  remove_on_fatal_end(g_temporary.c_str());
  return temporary;
}

void keep_diffs_at_exit() {
  // After the libraries' initialisation, so that it runs before their exit
  // handlers; once for all the runs of the process.
  static const bool abandon_at_exit = std::atexit(abandon_file) == 0;
  static_cast<void>(abandon_at_exit);
}

void abandon_diffs_temporary() { abandon_file(); }

void rename_diffs_temporary(const char* path) {
  if (std::rename(g_temporary.c_str(), path) != 0) {
    fail("ERROR: Could not write diffs file %s: %s\n", path, "cannot rename the temporary file to it");
  }
  g_temporary.clear();
  remove_on_fatal_end(nullptr);
}

DiffsFile::DiffsFile(const char* path, const char* orbit_path, const char* product_path,
                     const std::string& command_line)
    : path_(path), orbit_path_(orbit_path), product_path_(product_path),
      history_(utc_now() + " " + command_line) {
  h5_variables_.fill(-1);
  const char* const inputs[] = {orbit_path, product_path};
  const std::string temporary = create_diffs_temporary(path, inputs);
  through_filters_ = std::getenv(kThroughFiltersVariable) != nullptr;
  // The chunks' buffers are reused, but a chunk's series of some hundreds of
  // kilobytes would each be a fresh mapping of the system's, zeroed page by
  // page, above the allocator's default threshold. Kept on the heap instead.
  mallopt(M_MMAP_THRESHOLD, kAllocatorMapThreshold);
  mallopt(M_TRIM_THRESHOLD, kAllocatorTrimThreshold);
  const int status = nc_create(temporary.c_str(), NC_NETCDF4 | NC_CLOBBER, &ncid_);
  if (status != NC_NOERR) unlink(temporary.c_str());
  check(status);
  keep_diffs_at_exit();
}

DiffsFile::~DiffsFile() {
  // A run that ends before finish() (a failed run of a batch, unwinding)
  // leaves nothing open and nothing on disk, as the end of its process would.
  close_chunks();
  if (ncid_ >= 0) nc_abort(ncid_);
  ncid_ = -1;
  abandon_file();
}

bool DiffsFile::close_chunks() {
  bool closed = true;
  for (std::int64_t& id : h5_variables_) {
    if (id >= 0 && H5Dclose(id) < 0) closed = false;
    id = -1;
  }
  if (h5_file_ >= 0 && H5Fclose(h5_file_) < 0) closed = false;
  h5_file_ = -1;
  return closed;
}

void DiffsFile::put_attribute(int var, DiffsType type, const DiffsAttribute& attribute, const ProductHeader& product,
                              const LeapSecondTable& leaps) const {
  auto text = [&](const std::string& value) {
    check(nc_put_att_text(ncid_, var, attribute.name, value.size(), value.c_str()));
  };
  auto number = [&](double value) { check(nc_put_att_double(ncid_, var, attribute.name, NC_DOUBLE, 1, &value)); };
  switch (attribute.value) {
    case DiffsValue::kText: return text(attribute.text);
    case DiffsValue::kBytes:
      return check(nc_put_att_schar(ncid_, var, attribute.name, NC_BYTE, attribute.bytes.size(), attribute.bytes.data()));
    case DiffsValue::kFill:
      return check(nc_put_att(ncid_, var, attribute.name, netcdf_type(type), 1, fill_value(type)));
    case DiffsValue::kLeapTableText: {
      const std::string table = leaps.source + ", known until " + ntp_date(leaps.expires_ntp);
      std::string value = attribute.text;
      return text(value.replace(value.find("%s"), 2, table));
    }
    case DiffsValue::kLatitudeScale: return number(product.latitude_scale);
    case DiffsValue::kLongitudeScale: return number(product.longitude_scale);
    case DiffsValue::kAltitudeScale: return number(product.altitude_scale);
    case DiffsValue::kAltitudeOffset: return number(product.altitude_offset);
    case DiffsValue::kSshaScale: return number(product.ssha_scale);
    case DiffsValue::kHistory: return text(history_);
    case DiffsValue::kSource: return text(std::string("quelmar ") + kQuelmarVersion);
    case DiffsValue::kOrbitFile: return text(orbit_path_);
    case DiffsValue::kOrbitFormat: return text(orbit_.format);
    case DiffsValue::kOrbitClass: return text(orbit_.orbit_class);
    case DiffsValue::kOrbitProvenance: {
      std::string prefix = attribute.name;
      prefix.resize(prefix.size() - std::strlen(kDiffsProvenanceKey));
      for (const auto& [key, value] : provenance_by_key(orbit_.provenance)) {
        const std::string name = prefix + provenance_attribute_key(key);
        check(nc_put_att_text(ncid_, var, name.c_str(), value.size(), value.c_str()));
      }
      return;
    }
    case DiffsValue::kProductFile: return text(product_path_);
    case DiffsValue::kSemiMajorAxis: return number(product.ellipsoid.semi_major_axis);
    case DiffsValue::kFlattening: return number(product.ellipsoid.flattening);
    case DiffsValue::kEllipsoidSource: return text(ellipsoid_source_name(product.ellipsoid_source));
    case DiffsValue::kLayout: return text(product.layout->name);
    case DiffsValue::kRateHz: return check(nc_put_att_int(ncid_, var, attribute.name, NC_INT, 1, &product.rate_hz));
    case DiffsValue::kTimeScale: return text(time_scale_name(product.layout->time_scale));
    case DiffsValue::kEllipsoidName:
      if (product.ellipsoid.name != nullptr) text(product.ellipsoid.name);
      return;
    case DiffsValue::kMission:
      if (!product.mission.empty()) text(product.mission);
      return;
    case DiffsValue::kTextWithoutSsha:
      if (!product.has_ssha) text(attribute.text);
      return;
  }
}

void DiffsFile::begin(const ProductHeader& product) {
  int dim = -1;
  // A fixed length: the product's epoch count is known (0 makes the
  // dimension unlimited, which netCDF allows as well).
  check(nc_def_dim(ncid_, kDiffsDimension, product.count, &dim));
  epochs_ = product.count;
  chunk_epochs_ = product.count == 0 ? 1 : std::min(product.count, kDiffsChunkEpochs);

  // The UTC dates, from the leap-second table the comment of time names.
  const LeapSecondTable& leaps = current_leap_seconds();
  utc_.emplace(leaps);
  for (const DiffsVariableSchema& schema : diffs_variables()) {
    int var = -1;
    check(nc_def_var(ncid_, schema.name, netcdf_type(schema.type), 1, &dim, &var));
    check(nc_def_var_chunking(ncid_, var, NC_CHUNKED, &chunk_epochs_));
    // Declared for the readers: the chunks are made as these filters make them.
    check(nc_def_var_deflate(ncid_, var, 1, 1, kDeflateLevel));
    // Every chunk is written: none need be prefilled. The _FillValue
    // attribute still says which values are fills.
    check(nc_def_var_fill(ncid_, var, NC_NOFILL, nullptr));
    for (const DiffsAttribute& attribute : schema.attributes) put_attribute(var, schema.type, attribute, product, leaps);
  }
  for (const DiffsAttribute& attribute : diffs_global_attributes()) {
    put_attribute(NC_GLOBAL, DiffsType::kDouble, attribute, product, leaps);
  }
  // The library's file is complete but for the chunks; HDF5 writes those.
  check(nc_close(ncid_));
  ncid_ = -1;

  h5_file_ = H5Fopen(g_temporary.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
  if (h5_file_ < 0) fail_write("cannot open it through HDF5");
  for (int v = 0; v < kDiffsVariables; ++v) {
    h5_variables_[v] = H5Dopen2(h5_file_, diffs_variables()[v].name, H5P_DEFAULT);
    if (h5_variables_[v] < 0) fail_write(std::string("cannot open variable ") + diffs_variables()[v].name + " through HDF5");
  }
}

DiffsChunk* DiffsFile::chunk_of(std::size_t epoch) {
  const std::size_t first = epoch / chunk_epochs_ * chunk_epochs_;
  const std::lock_guard<std::mutex> lock(filling_mutex_);
  for (const std::unique_ptr<DiffsChunk>& c : filling_) {
    if (c->first == first) return c.get();
  }
  std::unique_ptr<DiffsChunk> chunk;
  {
    const std::lock_guard<std::mutex> spare_lock(spare_mutex_);
    if (!spare_.empty()) {
      chunk = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (chunk == nullptr) chunk = std::make_unique<DiffsChunk>();
  chunk->reset(first, std::min(chunk_epochs_, epochs_ - first));
  return filling_.emplace_back(std::move(chunk)).get();
}

void DiffsFile::fill(DiffsChunk* chunk, std::size_t epoch, const EpochOutcome& outcome,
                     const EpochDifferences& e) const {
  DiffsChunk& c = *chunk;
  const std::size_t i = epoch - c.first;
  const ReportRow& row = outcome.row;
  c.time_tai[i] = row.ttai;
  c.status[i] = static_cast<signed char>(outcome.status);
  constexpr std::uint8_t kFileWarnings = kLatitudeWarning | kLongitudeWarning | kAltitudeWarning;
  c.warnings[i] = static_cast<signed char>(outcome.flags & kFileWarnings);
  if (outcome.status == EpochStatus::kCompared) {
    const bool has_ssha = (outcome.flags & kSshaMissing) == 0;
    c.latitude[i] = e.packed_latitude;
    c.longitude[i] = e.packed_longitude;
    c.altitude[i] = e.packed_altitude;
    c.orbit_latitude[i] = row.orbit_latitude;
    c.orbit_longitude[i] = row.orbit_longitude;
    c.orbit_height[i] = row.orbit_height;
    c.altitude_difference[i] = row.altitude_difference;
    c.ssha[i] = has_ssha ? e.packed_ssha : kIntFill;
    c.corrected_ssha[i] = has_ssha ? row.corrected_ssha : kDoubleFill;
    // Not finite where the orbit's frame does not exist; beyond the float
    // range only for a product far off the orbit (converting it is undefined).
    auto single = [](double x) {
      return std::fabs(x) <= std::numeric_limits<float>::max() ? static_cast<float>(x) : kFloatFill;
    };
    c.radial[i] = single(e.radial);
    c.along_track[i] = single(e.along_track);
    c.cross_track[i] = single(e.cross_track);
    c.along_speed[i] = single(e.along_speed);
  } else {
    for (auto* v : {&c.latitude, &c.longitude, &c.altitude, &c.ssha}) (*v)[i] = kIntFill;
    for (auto* v : {&c.orbit_latitude, &c.orbit_longitude, &c.orbit_height, &c.altitude_difference,
                    &c.corrected_ssha}) {
      (*v)[i] = kDoubleFill;
    }
    for (auto* v : {&c.radial, &c.along_track, &c.cross_track, &c.along_speed}) (*v)[i] = kFloatFill;
  }
}

std::unique_ptr<DiffsChunk> DiffsFile::filled(DiffsChunk* chunk, std::size_t epochs) {
  chunk->filled += epochs;
  if (chunk->filled < chunk->count) return nullptr;
  const std::lock_guard<std::mutex> lock(filling_mutex_);
  for (std::unique_ptr<DiffsChunk>& c : filling_) {
    if (c.get() != chunk) continue;
    std::unique_ptr<DiffsChunk> done = std::move(c);
    std::swap(c, filling_.back());
    filling_.pop_back();
    return done;
  }
  return nullptr;
}

void DiffsFile::prepare(DiffsChunk* chunk) const {
  DiffsChunk& c = *chunk;
  c.time.resize(c.count);
  for (std::size_t i = 0; i < c.count; ++i) {
    if (!utc_->convert(c.time_tai[i], &c.time[i])) c.time[i] = kDoubleFill;
  }
  if (through_filters_) return;
  // A last chunk shorter than the others is stored at the chunk's full
  // length all the same; its values past the product's end are zeros, which
  // no reader sees.
  for_each_series(c, [this](auto& v) { v.resize(chunk_epochs_); });
}

void DiffsFile::compress(DiffsChunk* chunk, DiffsVariable variable) const {
  DiffsChunk& c = *chunk;
  if (through_filters_) {
    c.compressed[variable] = true;
    return;
  }
  std::size_t size = 0;
  const void* values = c.values(variable, &size);
  // The encoder writes into room for its worst case, up to the values' own
  // size; the chunk keeps only the stream's bytes, so that the chunks in
  // flight hold what they store and no more.
  ReusePool<EncoderScratch>::Pointer scratch =
      encoder_scratch().take([] { return std::make_unique<EncoderScratch>(); });
  c.compressed[variable] = shuffle_deflate(values, chunk_epochs_ * size, size, kDeflateLevel, kEncoder,
                                           &scratch->shuffled, &scratch->stream);
  if (c.compressed[variable]) c.stored[variable].assign(scratch->stream.begin(), scratch->stream.end());
  encoder_scratch().give_back(std::move(scratch));
}

void DiffsFile::drop_values(DiffsChunk* chunk) const {
  if (through_filters_) return;
  for_each_series(*chunk, [](auto& v) {
    v.clear();
    v.shrink_to_fit();
  });
}

namespace {

// The values of `variable` of `chunk` in the chunk's place of the variable
// `dataset`, through HDF5's own filters; false if HDF5 fails.
bool write_through_filters(std::int64_t dataset, const DiffsChunk& chunk, DiffsVariable variable) {
  std::size_t size = 0;
  const void* values = chunk.values(variable, &size);
  const hid_t type = hdf5_type(diffs_variables()[variable].type);
  const hsize_t start[1] = {chunk.first}, count[1] = {chunk.count};
  const hid_t memory = H5Screate_simple(1, count, nullptr);
  const hid_t file = H5Dget_space(dataset);
  bool written = memory >= 0 && file >= 0 &&
                 H5Sselect_hyperslab(file, H5S_SELECT_SET, start, nullptr, count, nullptr) >= 0 &&
                 H5Dwrite(dataset, type, memory, file, H5P_DEFAULT, values) >= 0;
  if (memory >= 0) written = H5Sclose(memory) >= 0 && written;
  if (file >= 0) written = H5Sclose(file) >= 0 && written;
  return written;
}

}  // namespace

bool DiffsFile::write(std::unique_ptr<DiffsChunk> chunk) {
  if (!write_failure_.empty()) return false;
  if (std::find(chunk->compressed.begin(), chunk->compressed.end(), false) != chunk->compressed.end()) {
    write_failure_ = "cannot compress a chunk (out of memory)";
    return false;
  }
  {
    // The product's slices are read meanwhile, on another thread.
    const std::lock_guard<std::mutex> library(netcdf_mutex());
    const hsize_t offset[1] = {chunk->first};
    for (int v = 0; v < kDiffsVariables && write_failure_.empty(); ++v) {
      const std::vector<unsigned char>& stored = chunk->stored[v];
      // Filter mask 0: every filter of the variable's pipeline was applied.
      const bool written =
          through_filters_
              ? write_through_filters(h5_variables_[v], *chunk, static_cast<DiffsVariable>(v))
              : H5Dwrite_chunk(h5_variables_[v], H5P_DEFAULT, 0, offset, stored.size(), stored.data()) >= 0;
      if (!written) {
        write_failure_ = std::string("cannot write a chunk of variable ") + diffs_variables()[v].name + " through HDF5";
      }
    }
  }
  written_ += chunk->count;
  const std::lock_guard<std::mutex> lock(spare_mutex_);
  spare_.push_back(std::move(chunk));
  return write_failure_.empty();
}

void DiffsFile::fail_written() const {
  if (!write_failure_.empty()) fail_write(write_failure_);
}

void DiffsFile::finish(const DifferenceEstimates& estimates) {
  fail_written();
  if (written_ != epochs_) fail_write("not every epoch was written");
  filling_.clear();
  spare_.clear();
  if (!close_chunks()) fail_write("cannot close it through HDF5");
  check(nc_open(g_temporary.c_str(), NC_WRITE, &ncid_));
  check(nc_redef(ncid_));
  for (const DiffsEstimate& row : diffs_estimates()) {
    const Estimate e = (estimates.*row.estimate)();
    const std::array<std::string, 3> names = diffs_estimate_names(row);
    const double value = e.value;
    const double spread = e.spread;
    const unsigned long long epochs = e.epochs;
    check(nc_put_att_double(ncid_, NC_GLOBAL, names[0].c_str(), NC_DOUBLE, 1, &value));
    check(nc_put_att_double(ncid_, NC_GLOBAL, names[1].c_str(), NC_DOUBLE, 1, &spread));
    check(nc_put_att_ulonglong(ncid_, NC_GLOBAL, names[2].c_str(), NC_UINT64, 1, &epochs));
  }
  check(nc_close(ncid_));
  ncid_ = -1;
  rename_diffs_temporary(path_.c_str());
}
