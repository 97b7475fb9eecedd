// The -diffs file: CF-1.8 netCDF-4, one record per product epoch, each
// variable chunked along time and compressed (shuffle, then deflate).
//
// Where the time goes, on a one-day 20 Hz product (1.7 million epochs, 145 MB
// of values): about 2.1 s of processor time beyond the run without the file,
// of which zlib's deflate takes some 1.7 s. The orbit's latitude, longitude
// and height, the altitude difference and the corrected ssha (doubles) and
// the three components (floats) are noise in their low bytes and shrink to
// only 35 to 85 % of their size; the product's packed integers and the
// epochs compress well and cheaply. The rest is the library's copying and
// the per-epoch geometry. Writing without compression still costs some 40 %
// of the run's wall time. Packing the orbit's values and the components to
// a tenth of the report's last digit would take about a third off the
// deflate time (measured on the same day), not more: the deflate cost is
// that of the noisy low bytes, which packing keeps; and the altitude
// difference stays the report's very double.
#include "report/diffs_file.hpp"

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

#include "io/process_exit.hpp"
#include "io/same_file.hpp"
#include "product/netcdf_lock.hpp"
#include "version.hpp"

namespace {

// Deflate level 1: the fastest, and on these series within a few per cent of
// the size of the higher levels once shuffled.
constexpr int kDeflateLevel = 1;
constexpr double kDoubleFill = NC_FILL_DOUBLE;
constexpr float kFloatFill = NC_FILL_FLOAT;
constexpr int kIntFill = NC_FILL_INT;
constexpr const char* kTimeUnits = "seconds since 2000-01-01 00:00:00.0";
constexpr int kAllocatorMapThreshold = 64 << 20;   // bytes: larger blocks alone are mapped
constexpr int kAllocatorTrimThreshold = 256 << 20;  // bytes of free heap kept before returning any

// The temporary that a process ending early removes; empty once renamed.
// One -diffs file per process.
std::string g_temporary;
DiffsFile* g_file = nullptr;  // the file being written, until finished

// At exit: runs before the netCDF and HDF5 libraries' own exit handlers,
// which were registered before it.
void abandon_file() {
  if (g_file != nullptr) g_file->stop_writer();
  if (!g_temporary.empty()) unlink(g_temporary.c_str());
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

}  // namespace

void DiffsFile::check(int status) const {
  if (status != NC_NOERR) fail("ERROR: Could not write diffs file %s: %s\n", path_, nc_strerror(status));
}

DiffsFile::DiffsFile(const char* path, const char* orbit_path, const char* product_path,
                     const std::string& command_line)
    : path_(path), orbit_path_(orbit_path), product_path_(product_path),
      history_(utc_now() + " " + command_line) {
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
  // Whole chunks are written once each, so a chunk cache would only hold
  // copies, and with the library's default every chunk stays in memory until
  // the file is closed (memory growing with the product). The file sizes its
  // cache from the process-wide setting when created and when written, so
  // that is none from here until the file is closed. (The product, read
  // meanwhile, is read whole, each chunk once: no cache helps it either.)
  //
  // Blocks of a chunk's size are allocated and freed for every chunk
  // written: above the allocator's default threshold each would be a fresh
  // mapping of the system's, zeroed page by page. Kept on the heap instead.
  mallopt(M_MMAP_THRESHOLD, kAllocatorMapThreshold);
  mallopt(M_TRIM_THRESHOLD, kAllocatorTrimThreshold);
  int status = nc_get_chunk_cache(&cache_size_, &cache_slots_, &cache_preemption_);
  if (status == NC_NOERR) status = nc_set_chunk_cache(0, 0, 0.0f);
  if (status == NC_NOERR) status = nc_create(temporary.c_str(), NC_NETCDF4 | NC_CLOBBER, &ncid_);
  if (status != NC_NOERR) unlink(temporary.c_str());
  check(status);
  // After the libraries' initialisation, so that it runs before their exit handlers.
  std::atexit(abandon_file);
  g_file = this;
}

DiffsFile::~DiffsFile() { stop_writer(); }

void DiffsFile::stop_writer() {
  if (!writer_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  writer_.join();
}

void DiffsFile::begin(const ProductHeader& product) {
  int dim = -1;
  // A fixed length: the product's epoch count is known (0 makes the
  // dimension unlimited, which netCDF allows as well).
  check(nc_def_dim(ncid_, "time", product.count, &dim));
  const std::size_t chunk = product.count == 0 ? 1 : std::min(product.count, kDiffsBlockEpochs);

  auto text = [&](int var, const char* name, const std::string& value) {
    check(nc_put_att_text(ncid_, var, name, value.size(), value.c_str()));
  };
  auto number = [&](int var, const char* name, double value) {
    check(nc_put_att_double(ncid_, var, name, NC_DOUBLE, 1, &value));
  };
  // One variable along time, chunked and compressed, with its _FillValue
  // (null: none) and its descriptive attributes.
  auto variable = [&](const char* name, nc_type type, const void* fill, const char* long_name, const char* units) {
    int var = -1;
    check(nc_def_var(ncid_, name, type, 1, &dim, &var));
    check(nc_def_var_chunking(ncid_, var, NC_CHUNKED, &chunk));
    check(nc_def_var_deflate(ncid_, var, 1, 1, kDeflateLevel));
    // Every value is written: the library need not prefill the chunks. The
    // _FillValue attribute still says which values are fills.
    check(nc_def_var_fill(ncid_, var, NC_NOFILL, nullptr));
    if (fill != nullptr) check(nc_put_att(ncid_, var, "_FillValue", type, 1, fill));
    text(var, "long_name", long_name);
    if (units != nullptr) text(var, "units", units);
    return var;
  };

  time_id_ = variable("time_tai", NC_DOUBLE, nullptr, "product epoch", kTimeUnits);
  text(time_id_, "standard_name", "time");
  text(time_id_, "calendar", "standard");
  text(time_id_, "axis", "T");
  text(time_id_, "comment",
       "Time scale TAI (International Atomic Time), which has no leap seconds: the product's own time_tai. "
       "A decoder that reads these as UTC dates is ahead of UTC by TAI - UTC (37 s since 2017).");

  status_id_ = variable("epoch_status", NC_BYTE, nullptr, "what became of the product epoch", nullptr);
  const signed char status_values[] = {0, 1, 2, 3, 4, 5};
  check(nc_put_att_schar(ncid_, status_id_, "flag_values", NC_BYTE, 6, status_values));
  text(status_id_, "flag_meanings",
       "compared before_orbit after_orbit orbit_gap interpolation_failed altitude_missing");
  text(status_id_, "comment", "Every epoch but a compared one is skipped: it has no report row and only fill values.");

  warnings_id_ = variable("warnings", NC_BYTE, nullptr, "warnings of the compared epoch", nullptr);
  const signed char masks[] = {kLatitudeWarning, kLongitudeWarning, kAltitudeWarning};
  check(nc_put_att_schar(ncid_, warnings_id_, "flag_masks", NC_BYTE, 3, masks));
  text(warnings_id_, "flag_meanings", "latitude_differs longitude_differs altitude_differs");
  text(warnings_id_, "comment",
       "Latitude or longitude differing by more than 5e-6 degree, altitude by more than 1 m (orbit against product).");

  // The product's values as it stores them, with its own packing.
  latitude_id_ = variable("product_latitude", NC_INT, &kIntFill, "product latitude", "degrees_north");
  text(latitude_id_, "standard_name", "latitude");
  number(latitude_id_, "scale_factor", product.latitude_scale);
  longitude_id_ = variable("product_longitude", NC_INT, &kIntFill, "product longitude", "degrees_east");
  text(longitude_id_, "standard_name", "longitude");
  number(longitude_id_, "scale_factor", product.longitude_scale);
  altitude_id_ = variable("product_altitude", NC_INT, &kIntFill, "product altitude above the ellipsoid", "m");
  number(altitude_id_, "scale_factor", product.altitude_scale);
  number(altitude_id_, "add_offset", product.altitude_offset);

  orbit_latitude_id_ = variable("orbit_latitude", NC_DOUBLE, &kDoubleFill, "orbit geodetic latitude", "degrees_north");
  orbit_longitude_id_ =
      variable("orbit_longitude", NC_DOUBLE, &kDoubleFill, "orbit longitude, in [0, 360)", "degrees_east");
  orbit_height_id_ = variable("orbit_height", NC_DOUBLE, &kDoubleFill, "orbit height above the ellipsoid", "m");
  altitude_difference_id_ =
      variable("altitude_difference", NC_DOUBLE, &kDoubleFill, "altitude difference, orbit minus product", "m");

  ssha_id_ = variable("ssha", NC_INT, &kIntFill, "product sea surface height anomaly", "m");
  number(ssha_id_, "scale_factor", product.ssha_scale);
  corrected_ssha_id_ =
      variable("corrected_ssha", NC_DOUBLE, &kDoubleFill, "ssha plus the altitude difference", "m");

  // The position difference in the orbit's frame; single precision keeps
  // 6e-8 of the value, far below any difference that matters.
  const char* frame_comment =
      "Orbit minus product, both as Earth-fixed positions on the product's ellipsoid, in the orbit's frame at "
      "the epoch: radial along the position, cross-track along position x velocity, along-track completing the "
      "right-handed frame.";
  radial_id_ = variable("radial_difference", NC_FLOAT, &kFloatFill, "radial position difference", "m");
  text(radial_id_, "comment", frame_comment);
  along_track_id_ = variable("along_track_difference", NC_FLOAT, &kFloatFill, "along-track position difference", "m");
  text(along_track_id_, "comment", frame_comment);
  cross_track_id_ = variable("cross_track_difference", NC_FLOAT, &kFloatFill, "cross-track position difference", "m");
  text(cross_track_id_, "comment", frame_comment);
  along_speed_id_ = variable("along_track_speed", NC_FLOAT, &kFloatFill, "orbit speed along the track (Earth-fixed)",
                             "m s-1");

  text(NC_GLOBAL, "Conventions", "CF-1.8");
  text(NC_GLOBAL, "title", "quelmar: altimetry product positions against a precise orbit, per epoch");
  text(NC_GLOBAL, "history", history_);
  text(NC_GLOBAL, "source", std::string("quelmar ") + kQuelmarVersion);
  text(NC_GLOBAL, "orbit_file", orbit_path_);
  text(NC_GLOBAL, "product_file", product_path_);
  number(NC_GLOBAL, "ellipsoid_semi_major_axis", product.semi_major_axis);
  number(NC_GLOBAL, "ellipsoid_flattening", product.flattening);
  text(NC_GLOBAL, "product_layout", product.layout->name);
  check(nc_put_att_int(ncid_, NC_GLOBAL, "product_rate_hz", NC_INT, 1, &product.rate_hz));
  text(NC_GLOBAL, "product_time_scale", time_scale_name(product.layout->time_scale));
  if (!product.mission.empty()) text(NC_GLOBAL, "mission_name", product.mission);
  if (!product.has_ssha) text(NC_GLOBAL, "ssha_comment", "the product has no ssha at this rate");
  check(nc_enddef(ncid_));

  filling_.reserve(chunk);
  writing_.reserve(chunk);
  writer_ = std::thread(&DiffsFile::write_blocks, this);
}

void DiffsFile::Block::reserve(std::size_t n) {
  for (auto* v : {&time, &orbit_latitude, &orbit_longitude, &orbit_height, &altitude_difference, &corrected_ssha}) {
    v->reserve(n);
  }
  for (auto* v : {&radial, &along_track, &cross_track, &along_speed}) v->reserve(n);
  for (auto* v : {&latitude, &longitude, &altitude, &ssha}) v->reserve(n);
  status.reserve(n);
  warnings.reserve(n);
}

void DiffsFile::Block::clear() {
  for (auto* v : {&time, &orbit_latitude, &orbit_longitude, &orbit_height, &altitude_difference, &corrected_ssha}) {
    v->clear();
  }
  for (auto* v : {&radial, &along_track, &cross_track, &along_speed}) v->clear();
  for (auto* v : {&latitude, &longitude, &altitude, &ssha}) v->clear();
  status.clear();
  warnings.clear();
}

void DiffsFile::add(const EpochOutcome& outcome, const EpochDifferences& e) {
  Block& b = filling_;
  const ReportRow& row = outcome.row;
  b.time.push_back(row.ttai);
  b.status.push_back(static_cast<signed char>(outcome.status));
  constexpr std::uint8_t kFileWarnings = kLatitudeWarning | kLongitudeWarning | kAltitudeWarning;
  b.warnings.push_back(static_cast<signed char>(outcome.flags & kFileWarnings));
  if (outcome.status == EpochStatus::kCompared) {
    const bool has_ssha = (outcome.flags & kSshaMissing) == 0;
    b.latitude.push_back(e.packed_latitude);
    b.longitude.push_back(e.packed_longitude);
    b.altitude.push_back(e.packed_altitude);
    b.orbit_latitude.push_back(row.orbit_latitude);
    b.orbit_longitude.push_back(row.orbit_longitude);
    b.orbit_height.push_back(row.orbit_height);
    b.altitude_difference.push_back(row.altitude_difference);
    b.ssha.push_back(has_ssha ? e.packed_ssha : kIntFill);
    b.corrected_ssha.push_back(has_ssha ? row.corrected_ssha : kDoubleFill);
    // Not finite where the orbit's frame does not exist; beyond the float
    // range only for a product far off the orbit (converting it is undefined).
    auto single = [](double x) {
      return std::fabs(x) <= std::numeric_limits<float>::max() ? static_cast<float>(x) : kFloatFill;
    };
    b.radial.push_back(single(e.radial));
    b.along_track.push_back(single(e.along_track));
    b.cross_track.push_back(single(e.cross_track));
    b.along_speed.push_back(single(e.along_speed));
  } else {
    for (auto* v : {&b.latitude, &b.longitude, &b.altitude, &b.ssha}) v->push_back(kIntFill);
    for (auto* v : {&b.orbit_latitude, &b.orbit_longitude, &b.orbit_height, &b.altitude_difference,
                    &b.corrected_ssha}) {
      v->push_back(kDoubleFill);
    }
    for (auto* v : {&b.radial, &b.along_track, &b.cross_track, &b.along_speed}) v->push_back(kFloatFill);
  }
  if (b.time.size() == kDiffsBlockEpochs) hand_over();
}

void DiffsFile::hand_over() {
  int status = NC_NOERR;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !pending_; });
    status = write_status_;
    if (status == NC_NOERR) {
      std::swap(filling_, writing_);
      pending_ = true;
    }
  }
  changed_.notify_all();
  check(status);
  filling_.clear();  // the block written before
}

void DiffsFile::wait_written() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !pending_; });
  const int status = write_status_;
  lock.unlock();
  check(status);
}

void DiffsFile::write_blocks() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_ || stopping_; });
    if (!pending_) return;  // stopping, nothing left
    lock.unlock();
    int status;
    {
      // The product's slices are read meanwhile, on another thread.
      const std::lock_guard<std::mutex> library(netcdf_mutex());
      status = write_block(writing_);
    }
    lock.lock();
    if (write_status_ == NC_NOERR) write_status_ = status;
    pending_ = false;
    changed_.notify_all();
  }
}

int DiffsFile::write_block(Block& b) {
  const std::size_t start = written_;
  const std::size_t count = b.time.size();
  int status = NC_NOERR;
  auto put = [&](int var, auto& values) {
    using T = typename std::remove_reference_t<decltype(values)>::value_type;
    if (status != NC_NOERR) return;
    if constexpr (std::is_same_v<T, double>) status = nc_put_vara_double(ncid_, var, &start, &count, values.data());
    if constexpr (std::is_same_v<T, float>) status = nc_put_vara_float(ncid_, var, &start, &count, values.data());
    if constexpr (std::is_same_v<T, int>) status = nc_put_vara_int(ncid_, var, &start, &count, values.data());
    if constexpr (std::is_same_v<T, signed char>) status = nc_put_vara_schar(ncid_, var, &start, &count, values.data());
  };
  put(time_id_, b.time);
  put(status_id_, b.status);
  put(warnings_id_, b.warnings);
  put(latitude_id_, b.latitude);
  put(longitude_id_, b.longitude);
  put(altitude_id_, b.altitude);
  put(orbit_latitude_id_, b.orbit_latitude);
  put(orbit_longitude_id_, b.orbit_longitude);
  put(orbit_height_id_, b.orbit_height);
  put(altitude_difference_id_, b.altitude_difference);
  put(ssha_id_, b.ssha);
  put(corrected_ssha_id_, b.corrected_ssha);
  put(radial_id_, b.radial);
  put(along_track_id_, b.along_track);
  put(cross_track_id_, b.cross_track);
  put(along_speed_id_, b.along_speed);
  written_ += count;
  return status;
}

void DiffsFile::finish(const DifferenceEstimates& estimates) {
  if (!filling_.time.empty()) hand_over();
  wait_written();
  stop_writer();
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
  check(nc_set_chunk_cache(cache_size_, cache_slots_, cache_preemption_));
  ncid_ = -1;
  if (std::rename(g_temporary.c_str(), path_.c_str()) != 0) {
    fail("ERROR: Could not write diffs file %s: %s\n", path_, "cannot rename the temporary file to it");
  }
  g_temporary.clear();
  g_file = nullptr;
}
