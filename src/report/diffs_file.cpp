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
constexpr const char* kTimeTaiUnits = "seconds since 2000-01-01 00:00:00.0";
constexpr const char* kTimeUnits = "seconds since 2000-01-01 00:00:00";
constexpr int kAllocatorMapThreshold = 64 << 20;   // bytes: larger blocks alone are mapped
constexpr int kAllocatorTrimThreshold = 256 << 20;  // bytes of free heap kept before returning any

// The variables' names, in DiffsVariable order.
constexpr const char* kVariableNames[kDiffsVariables] = {
    "time", "time_tai", "epoch_status", "warnings", "product_latitude", "product_longitude", "product_altitude",
    "orbit_latitude", "orbit_longitude", "orbit_height", "altitude_difference", "ssha", "corrected_ssha",
    "radial_difference", "along_track_difference", "cross_track_difference", "along_track_speed"};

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

// "YYYY-MM-DDThh:mm:ssZ", the current UTC time.
std::string utc_now() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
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
  count = 0;
  compressed.fill(false);
  for_each_series(*this, [epochs](auto& v) {
    v.clear();
    v.reserve(epochs);
  });
}

void DiffsFile::check(int status) const {
  if (status != NC_NOERR) fail("ERROR: Could not write diffs file %s: %s\n", path_, nc_strerror(status));
}

void DiffsFile::fail_write(const std::string& why) const {
  fail("ERROR: Could not write diffs file %s: %s\n", path_, why.c_str());
}

DiffsFile::DiffsFile(const char* path, const char* orbit_path, const char* product_path,
                     const std::string& command_line)
    : path_(path), orbit_path_(orbit_path), product_path_(product_path),
      history_(utc_now() + " " + command_line) {
  h5_variables_.fill(-1);
  if (same_file(path, orbit_path) || same_file(path, product_path)) {
    fail("ERROR: Diffs file %s is an input file\n%s", path_);
  }
  // A directory at `path` would be found only by the final rename.
  struct stat st;
  if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) fail("ERROR: Could not open diffs file %s\n%s", path_);
  std::string temporary = path_ + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) fail("ERROR: Could not open diffs file %s\n%s", path_);
  // mkstemp makes the file private (0600); the -diffs file gets the mode of
  // any new file, 0666 less the umask.
  const mode_t mask = umask(0);
  umask(mask);
  const bool opened = fchmod(fd, 0666 & ~mask) == 0;
  close(fd);
  if (!opened) {
    unlink(temporary.c_str());
    fail("ERROR: Could not open diffs file %s\n%s", path_);
  }
  g_temporary = temporary;
  remove_on_fatal_end(g_temporary.c_str());
  through_filters_ = std::getenv(kThroughFiltersVariable) != nullptr;
  // The chunks' buffers are reused, but a chunk's series of some hundreds of
  // kilobytes would each be a fresh mapping of the system's, zeroed page by
  // page, above the allocator's default threshold. Kept on the heap instead.
  mallopt(M_MMAP_THRESHOLD, kAllocatorMapThreshold);
  mallopt(M_TRIM_THRESHOLD, kAllocatorTrimThreshold);
  const int status = nc_create(temporary.c_str(), NC_NETCDF4 | NC_CLOBBER, &ncid_);
  if (status != NC_NOERR) unlink(temporary.c_str());
  check(status);
  // After the libraries' initialisation, so that it runs before their exit
  // handlers; once for all the runs of the process.
  static const bool abandon_at_exit = std::atexit(abandon_file) == 0;
  static_cast<void>(abandon_at_exit);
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

void DiffsFile::begin(const ProductHeader& product) {
  int dim = -1;
  // A fixed length: the product's epoch count is known (0 makes the
  // dimension unlimited, which netCDF allows as well).
  check(nc_def_dim(ncid_, "time", product.count, &dim));
  epochs_ = product.count;
  chunk_epochs_ = product.count == 0 ? 1 : std::min(product.count, kDiffsChunkEpochs);

  auto text = [&](int var, const char* name, const std::string& value) {
    check(nc_put_att_text(ncid_, var, name, value.size(), value.c_str()));
  };
  auto number = [&](int var, const char* name, double value) {
    check(nc_put_att_double(ncid_, var, name, NC_DOUBLE, 1, &value));
  };
  // One variable along time, chunked and compressed, with its _FillValue
  // (null: none) and its descriptive attributes.
  auto variable = [&](DiffsVariable which, nc_type type, const void* fill, const char* long_name,
                      const char* units) {
    int var = -1;
    check(nc_def_var(ncid_, kVariableNames[which], type, 1, &dim, &var));
    check(nc_def_var_chunking(ncid_, var, NC_CHUNKED, &chunk_epochs_));
    // Declared for the readers: the chunks are made as these filters make them.
    check(nc_def_var_deflate(ncid_, var, 1, 1, kDeflateLevel));
    // Every chunk is written: none need be prefilled. The _FillValue
    // attribute still says which values are fills.
    check(nc_def_var_fill(ncid_, var, NC_NOFILL, nullptr));
    if (fill != nullptr) check(nc_put_att(ncid_, var, "_FillValue", type, 1, fill));
    text(var, "long_name", long_name);
    if (units != nullptr) text(var, "units", units);
    return var;
  };

  // The UTC dates, for the readers that decode dates (and select by them).
  const LeapSecondTable& leaps = current_leap_seconds();
  utc_.emplace(leaps);
  const int time_id = variable(kDiffsTime, NC_DOUBLE, &kDoubleFill, "product epoch (UTC)", kTimeUnits);
  text(time_id, "standard_name", "time");
  text(time_id, "calendar", "standard");
  text(time_id, "axis", "T");
  text(time_id, "comment",
       "UTC, from the product's TAI epochs (time_tai) less TAI - UTC at each epoch, from the leap-second table "
       "(" + leaps.source + ", known until " + ntp_date(leaps.expires_ntp) +
           "). The fill value marks an epoch that has no such count: within an inserted leap second (23:59:60, "
           "which a count of 86400-second days cannot name), before 1972 or from the table's expiry on; "
           "time_tai holds every epoch.");

  const int time_tai_id = variable(kDiffsTimeTai, NC_DOUBLE, nullptr, "product epoch", kTimeTaiUnits);
  text(time_tai_id, "standard_name", "time");
  text(time_tai_id, "calendar", "standard");
  text(time_tai_id, "axis", "T");
  text(time_tai_id, "comment",
       "Time scale TAI (International Atomic Time), which has no leap seconds: the product's own time_tai. "
       "A decoder that reads these as UTC dates is ahead of UTC by TAI - UTC (37 s since 2017).");

  const int status_id = variable(kDiffsStatus, NC_BYTE, nullptr, "what became of the product epoch", nullptr);
  const signed char status_values[] = {0, 1, 2, 3, 4, 5};
  check(nc_put_att_schar(ncid_, status_id, "flag_values", NC_BYTE, 6, status_values));
  text(status_id, "flag_meanings",
       "compared before_orbit after_orbit orbit_gap interpolation_failed altitude_missing");
  text(status_id, "comment", "Every epoch but a compared one is skipped: it has no report row and only fill values.");

  const int warnings_id = variable(kDiffsWarnings, NC_BYTE, nullptr, "warnings of the compared epoch", nullptr);
  const signed char masks[] = {kLatitudeWarning, kLongitudeWarning, kAltitudeWarning};
  check(nc_put_att_schar(ncid_, warnings_id, "flag_masks", NC_BYTE, 3, masks));
  text(warnings_id, "flag_meanings", "latitude_differs longitude_differs altitude_differs");
  text(warnings_id, "comment",
       "Latitude or longitude differing by more than 5e-6 degree, altitude by more than 1 m (orbit against product).");

  // The product's values as it stores them, with its own packing.
  const int latitude_id = variable(kDiffsLatitude, NC_INT, &kIntFill, "product latitude", "degrees_north");
  text(latitude_id, "standard_name", "latitude");
  number(latitude_id, "scale_factor", product.latitude_scale);
  const int longitude_id = variable(kDiffsLongitude, NC_INT, &kIntFill, "product longitude", "degrees_east");
  text(longitude_id, "standard_name", "longitude");
  number(longitude_id, "scale_factor", product.longitude_scale);
  const int altitude_id =
      variable(kDiffsAltitude, NC_INT, &kIntFill, "product altitude above the ellipsoid", "m");
  number(altitude_id, "scale_factor", product.altitude_scale);
  number(altitude_id, "add_offset", product.altitude_offset);

  variable(kDiffsOrbitLatitude, NC_DOUBLE, &kDoubleFill, "orbit geodetic latitude", "degrees_north");
  variable(kDiffsOrbitLongitude, NC_DOUBLE, &kDoubleFill, "orbit longitude, in [0, 360)", "degrees_east");
  variable(kDiffsOrbitHeight, NC_DOUBLE, &kDoubleFill, "orbit height above the ellipsoid", "m");
  variable(kDiffsAltitudeDifference, NC_DOUBLE, &kDoubleFill, "altitude difference, orbit minus product", "m");

  const int ssha_id = variable(kDiffsSsha, NC_INT, &kIntFill, "product sea surface height anomaly", "m");
  number(ssha_id, "scale_factor", product.ssha_scale);
  variable(kDiffsCorrectedSsha, NC_DOUBLE, &kDoubleFill, "ssha plus the altitude difference", "m");

  // The position difference in the orbit's frame; single precision keeps
  // 6e-8 of the value, far below any difference that matters.
  const char* frame_comment =
      "Orbit minus product, both as Earth-fixed positions on the product's ellipsoid, in the orbit's frame at "
      "the epoch: radial along the position, cross-track along position x velocity, along-track completing the "
      "right-handed frame.";
  text(variable(kDiffsRadial, NC_FLOAT, &kFloatFill, "radial position difference", "m"), "comment", frame_comment);
  text(variable(kDiffsAlongTrack, NC_FLOAT, &kFloatFill, "along-track position difference", "m"), "comment",
       frame_comment);
  text(variable(kDiffsCrossTrack, NC_FLOAT, &kFloatFill, "cross-track position difference", "m"), "comment",
       frame_comment);
  variable(kDiffsAlongSpeed, NC_FLOAT, &kFloatFill, "orbit speed along the track (Earth-fixed)", "m s-1");

  text(NC_GLOBAL, "Conventions", "CF-1.8");
  text(NC_GLOBAL, "title", "quelmar: altimetry product positions against a precise orbit, per epoch");
  text(NC_GLOBAL, "history", history_);
  text(NC_GLOBAL, "source", std::string("quelmar ") + kQuelmarVersion);
  text(NC_GLOBAL, "orbit_file", orbit_path_);
  text(NC_GLOBAL, "product_file", product_path_);
  number(NC_GLOBAL, "ellipsoid_semi_major_axis", product.semi_major_axis);
  number(NC_GLOBAL, "ellipsoid_flattening", product.flattening);
  text(NC_GLOBAL, "ellipsoid_source", ellipsoid_source_name(product.ellipsoid_source));
  if (product.ellipsoid_name != nullptr) text(NC_GLOBAL, "ellipsoid_name", product.ellipsoid_name);
  text(NC_GLOBAL, "product_layout", product.layout->name);
  check(nc_put_att_int(ncid_, NC_GLOBAL, "product_rate_hz", NC_INT, 1, &product.rate_hz));
  text(NC_GLOBAL, "product_time_scale", time_scale_name(product.layout->time_scale));
  if (!product.mission.empty()) text(NC_GLOBAL, "mission_name", product.mission);
  if (!product.has_ssha) text(NC_GLOBAL, "ssha_comment", "the product has no ssha at this rate");
  // The library's file is complete but for the chunks; HDF5 writes those.
  check(nc_close(ncid_));
  ncid_ = -1;

  h5_file_ = H5Fopen(g_temporary.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
  if (h5_file_ < 0) fail_write("cannot open it through HDF5");
  for (int v = 0; v < kDiffsVariables; ++v) {
    h5_variables_[v] = H5Dopen2(h5_file_, kVariableNames[v], H5P_DEFAULT);
    if (h5_variables_[v] < 0) fail_write(std::string("cannot open variable ") + kVariableNames[v] + " through HDF5");
  }
  filling_ = std::make_unique<DiffsChunk>();
  filling_->reset(0, chunk_epochs_);
}

std::unique_ptr<DiffsChunk> DiffsFile::add(const EpochOutcome& outcome, const EpochDifferences& e) {
  DiffsChunk& c = *filling_;
  const ReportRow& row = outcome.row;
  c.time_tai.push_back(row.ttai);
  c.status.push_back(static_cast<signed char>(outcome.status));
  constexpr std::uint8_t kFileWarnings = kLatitudeWarning | kLongitudeWarning | kAltitudeWarning;
  c.warnings.push_back(static_cast<signed char>(outcome.flags & kFileWarnings));
  if (outcome.status == EpochStatus::kCompared) {
    const bool has_ssha = (outcome.flags & kSshaMissing) == 0;
    c.latitude.push_back(e.packed_latitude);
    c.longitude.push_back(e.packed_longitude);
    c.altitude.push_back(e.packed_altitude);
    c.orbit_latitude.push_back(row.orbit_latitude);
    c.orbit_longitude.push_back(row.orbit_longitude);
    c.orbit_height.push_back(row.orbit_height);
    c.altitude_difference.push_back(row.altitude_difference);
    c.ssha.push_back(has_ssha ? e.packed_ssha : kIntFill);
    c.corrected_ssha.push_back(has_ssha ? row.corrected_ssha : kDoubleFill);
    // Not finite where the orbit's frame does not exist; beyond the float
    // range only for a product far off the orbit (converting it is undefined).
    auto single = [](double x) {
      return std::fabs(x) <= std::numeric_limits<float>::max() ? static_cast<float>(x) : kFloatFill;
    };
    c.radial.push_back(single(e.radial));
    c.along_track.push_back(single(e.along_track));
    c.cross_track.push_back(single(e.cross_track));
    c.along_speed.push_back(single(e.along_speed));
  } else {
    for (auto* v : {&c.latitude, &c.longitude, &c.altitude, &c.ssha}) v->push_back(kIntFill);
    for (auto* v : {&c.orbit_latitude, &c.orbit_longitude, &c.orbit_height, &c.altitude_difference,
                    &c.corrected_ssha}) {
      v->push_back(kDoubleFill);
    }
    for (auto* v : {&c.radial, &c.along_track, &c.cross_track, &c.along_speed}) v->push_back(kFloatFill);
  }
  ++c.count;
  if (c.count < chunk_epochs_ && c.first + c.count < epochs_) return nullptr;
  // The chunk is complete: the next one from a spare, or new.
  std::unique_ptr<DiffsChunk> next;
  {
    const std::lock_guard<std::mutex> lock(spare_mutex_);
    if (!spare_.empty()) {
      next = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (next == nullptr) next = std::make_unique<DiffsChunk>();
  next->reset(c.first + c.count, chunk_epochs_);
  std::swap(next, filling_);
  return next;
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
  // Doubles, bytes, the floats of the components, the product's integers.
  const hid_t type = size == sizeof(double) ? H5T_NATIVE_DOUBLE
                     : size == 1            ? H5T_NATIVE_SCHAR
                     : variable >= kDiffsRadial ? H5T_NATIVE_FLOAT
                                                : H5T_NATIVE_INT;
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
        write_failure_ = std::string("cannot write a chunk of variable ") + kVariableNames[v] + " through HDF5";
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
  filling_.reset();
  spare_.clear();
  if (!close_chunks()) fail_write("cannot close it through HDF5");
  check(nc_open(g_temporary.c_str(), NC_WRITE, &ncid_));
  check(nc_redef(ncid_));
  // "<prefix><value suffix>" and "<prefix>_<spread>" in their unit, "<prefix>_epochs".
  auto put = [&](const std::string& prefix, const char* value_suffix, const char* spread, const Estimate& e) {
    const double value = e.value;
    const double spread_value = e.spread;
    const unsigned long long epochs = e.epochs;
    check(nc_put_att_double(ncid_, NC_GLOBAL, (prefix + value_suffix).c_str(), NC_DOUBLE, 1, &value));
    check(nc_put_att_double(ncid_, NC_GLOBAL, (prefix + "_" + spread).c_str(), NC_DOUBLE, 1, &spread_value));
    check(nc_put_att_ulonglong(ncid_, NC_GLOBAL, (prefix + "_epochs").c_str(), NC_UINT64, 1, &epochs));
  };
  put("radial_bias_mm", "", "standard_error", estimates.radial_bias_mm());
  put("time_tag_bias_us", "", "standard_error", estimates.time_tag_bias_us());
  put("along_track_mm", "_mean", "standard_deviation", estimates.along_track_mm());
  put("cross_track_mm", "_mean", "standard_deviation", estimates.cross_track_mm());
  put("along_track_residual_mm", "_mean", "standard_deviation", estimates.along_track_residual_mm());
  check(nc_close(ncid_));
  ncid_ = -1;
  if (std::rename(g_temporary.c_str(), path_.c_str()) != 0) {
    fail("ERROR: Could not write diffs file %s: %s\n", path_, "cannot rename the temporary file to it");
  }
  g_temporary.clear();
  remove_on_fatal_end(nullptr);
}
