// The comparison's -diffs file. Unlike the check's, its values are few
// (some 45 bytes per epoch and pair) and known whole only at the end of the
// pair's comparison: they are kept, and written once, through the netCDF
// library's own shuffle and deflate (level 1), chunks of 16384 epochs.
#include "compare/comparison_diffs_file.hpp"

#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "io/process_exit.hpp"
#include "report/diffs_file.hpp"
#include "time/leap_seconds.hpp"
#include "time/utc_from_tai.hpp"
#include "version.hpp"

namespace {

constexpr double kDoubleFill = NC_FILL_DOUBLE;
constexpr int kIntFill = NC_FILL_INT;
constexpr int kDeflateLevel = 1;
constexpr std::size_t kChunkEpochs = 16384;
constexpr double kMillimetresPerMetre = 1000.0;

// The comparison_status flags, in PairEpochStatus order.
constexpr signed char kStatusValues[kPairEpochStatuses] = {0, 1, 2, 3, 4, 5};
constexpr const char* kStatusMeanings = "compared before_other after_other other_gap reference_gap not_interpolated";

// One double variable of the file along (pair, time) or (time).
struct SeriesVariable {
  const char* name;
  const char* long_name;
  const char* units;
  const char* comment;  // null: none
};

constexpr SeriesVariable kPairSeries[] = {
    {"radial_difference", "radial position difference, other source minus reference", "m",
     "along the reference's position vector"},
    {"along_track_difference", "along-track position difference, other source minus reference", "m",
     "completing the right-handed frame: cross-track x radial, near the velocity"},
    {"cross_track_difference", "cross-track position difference, other source minus reference", "m",
     "along the orbit normal, the reference's position x its velocity"},
    {"position_difference", "length of the position difference", "m", nullptr},
    {"argument_of_latitude", "argument of latitude of the reference", "degree",
     "angle in the orbit plane from the ascending node, from the inertial-sense velocity"},
};

}  // namespace

ComparisonDiffsFile::ComparisonDiffsFile(const char* path, std::span<const char* const> inputs,
                                         std::string command_line)
    : path_(path), temporary_(create_diffs_temporary(path, inputs)), history_(utc_now() + " " + command_line) {
  keep_diffs_at_exit();
}

ComparisonDiffsFile::~ComparisonDiffsFile() {
  if (!finished_) abandon_diffs_temporary();
}

void ComparisonDiffsFile::check(int status) const {
  if (status != NC_NOERR) {
    std::fprintf(stderr, "ERROR: Could not write diffs file %s: %s\n", path_.c_str(), nc_strerror(status));
    exit_process(kExitFailure);
  }
}

void ComparisonDiffsFile::begin(std::size_t pairs, std::size_t epochs) {
  pairs_ = pairs;
  epochs_ = epochs;
  tai_.reserve(epochs);
  index_.reserve(epochs);
  status_.assign(pairs * epochs, 0);
  for (auto* v : {&radial_, &along_track_, &cross_track_, &norm_, &argument_of_latitude_}) {
    v->assign(pairs * epochs, kDoubleFill);
  }
  filled_.assign(pairs, 0);
}

void ComparisonDiffsFile::add(std::size_t pair, std::span<const ComparedEpoch> block) {
  std::size_t at = pair * epochs_ + filled_[pair];
  for (const ComparedEpoch& e : block) {
    if (pair == 0) {
      tai_.push_back(e.tai);
      index_.push_back(e.index);
    }
    status_[at] = static_cast<signed char>(e.status);
    if (e.status == PairEpochStatus::kCompared) {
      radial_[at] = e.radial;
      along_track_[at] = e.along_track;
      cross_track_[at] = e.cross_track;
      norm_[at] = e.norm;
      argument_of_latitude_[at] = e.argument_of_latitude;
    }
    ++at;
  }
  filled_[pair] += block.size();
}

void ComparisonDiffsFile::finish(const std::vector<PositionSource>& sources,
                                 const std::vector<const ComparedPair*>& pairs,
                                 const ComparisonDescription& description) {
  int ncid = -1;
  check(nc_create(temporary_.c_str(), NC_NETCDF4 | NC_CLOBBER, &ncid));
  int pair_dim = -1;
  int time_dim = -1;
  int source_dim = -1;
  check(nc_def_dim(ncid, "source", sources.size(), &source_dim));
  check(nc_def_dim(ncid, "pair", pairs_, &pair_dim));
  check(nc_def_dim(ncid, "time", epochs_, &time_dim));
  const std::size_t time_chunk = std::max<std::size_t>(std::min(epochs_, kChunkEpochs), 1);
  const auto text = [&](int var, const char* name, const std::string& value) {
    check(nc_put_att_text(ncid, var, name, value.size(), value.c_str()));
  };
  const auto define = [&](const char* name, nc_type type, int dims, const int* dim_ids, const char* long_name,
                          const char* units) {
    int var = -1;
    check(nc_def_var(ncid, name, type, dims, dim_ids, &var));
    if (dims > 0 && dim_ids[dims - 1] == time_dim) {
      std::size_t chunks[2] = {1, time_chunk};
      check(nc_def_var_chunking(ncid, var, NC_CHUNKED, dims == 2 ? chunks : chunks + 1));
      check(nc_def_var_deflate(ncid, var, 1, 1, kDeflateLevel));
    }
    text(var, "long_name", long_name);
    if (units != nullptr) text(var, "units", units);
    return var;
  };

  const int time_var = define("time", NC_DOUBLE, 1, &time_dim, "epoch of the reference, UTC",
                              "seconds since 2000-01-01 00:00:00");
  text(time_var, "standard_name", "time");
  text(time_var, "calendar", "standard");
  text(time_var, "axis", "T");
  check(nc_put_att_double(ncid, time_var, "_FillValue", NC_DOUBLE, 1, &kDoubleFill));
  const LeapSecondTable& leaps = current_leap_seconds();
  text(time_var, "comment",
       "time_tai less TAI - UTC from the leap-second table (" + leaps.source +
           "); the fill value within an inserted leap second, before 1972 and from the table's expiry on");
  const int tai_var = define("time_tai", NC_DOUBLE, 1, &time_dim, "epoch of the reference, TAI",
                             "seconds since 2000-01-01 00:00:00.0");
  text(tai_var, "comment", "the scale is TAI: decoded as UTC dates it is ahead of UTC by TAI - UTC");
  const int index_var = define("epoch_index", NC_INT, 1, &time_dim,
                               "the reference's record index (or the grid's point), from 0", nullptr);
  const int pair_time[2] = {pair_dim, time_dim};
  const int status_var = define("comparison_status", NC_BYTE, 2, pair_time, "what became of the epoch", nullptr);
  check(nc_put_att_schar(ncid, status_var, "flag_values", NC_BYTE, kPairEpochStatuses, kStatusValues));
  text(status_var, "flag_meanings", kStatusMeanings);
  int series_vars[std::size(kPairSeries)];
  for (std::size_t s = 0; s < std::size(kPairSeries); ++s) {
    const SeriesVariable& v = kPairSeries[s];
    series_vars[s] = define(v.name, NC_DOUBLE, 2, pair_time, v.long_name, v.units);
    check(nc_put_att_double(ncid, series_vars[s], "_FillValue", NC_DOUBLE, 1, &kDoubleFill));
    if (v.comment != nullptr) text(series_vars[s], "comment", v.comment);
  }
  const int other_var = define("pair_source", NC_INT, 1, &pair_dim,
                               "the place of the pair's other source among the sources, from 1", nullptr);
  int rms_vars[kPairComponents];
  constexpr const char* kRmsNames[kPairComponents] = {"radial_rms", "along_track_rms", "cross_track_rms",
                                                      "position_rms"};
  for (int c = 0; c < kPairComponents; ++c) {
    rms_vars[c] = define(kRmsNames[c], NC_DOUBLE, 1, &pair_dim, "RMS over the pair's compared epochs", "mm");
  }
  const int file_var = define("source_file", NC_STRING, 1, &source_dim, "the source's path as given", nullptr);
  const int format_var =
      define("source_format", NC_STRING, 1, &source_dim, "the source's format (posvek, sp3, eof, product)", nullptr);
  const int class_var =
      define("source_class", NC_STRING, 1, &source_dim, "the orbit's class, empty for a product", nullptr);
  const int satellite_var = define("source_satellite", NC_STRING, 1, &source_dim,
                                   "the satellite the source is of, empty when unknown", nullptr);

  text(NC_GLOBAL, "Conventions", "CF-1.8");
  text(NC_GLOBAL, "title", "quelmar comparison of position sources: differences from the reference");
  text(NC_GLOBAL, "history", history_);
  text(NC_GLOBAL, "source", std::string("quelmar ") + kQuelmarVersion);
  text(NC_GLOBAL, "reference_file", sources.front().identity.path);
  text(NC_GLOBAL, "frame", description.frame);
  if (description.step_s > 0.0) {
    check(nc_put_att_double(ncid, NC_GLOBAL, "step", NC_DOUBLE, 1, &description.step_s));
  }
  check(nc_enddef(ncid));

  // The UTC counts of the epochs.
  const UtcFromTai utc(leaps);
  std::vector<double> utc_seconds(epochs_, kDoubleFill);
  for (std::size_t i = 0; i < epochs_; ++i) {
    double u = 0.0;
    if (utc.convert(tai_[i], &u)) utc_seconds[i] = u;
  }
  check(nc_put_var_double(ncid, time_var, utc_seconds.data()));
  check(nc_put_var_double(ncid, tai_var, tai_.data()));
  check(nc_put_var_int(ncid, index_var, index_.data()));
  check(nc_put_var_schar(ncid, status_var, status_.data()));
  const std::vector<double>* series[] = {&radial_, &along_track_, &cross_track_, &norm_, &argument_of_latitude_};
  for (std::size_t s = 0; s < std::size(kPairSeries); ++s) {
    check(nc_put_var_double(ncid, series_vars[s], series[s]->data()));
  }
  for (std::size_t p = 0; p < pairs_; ++p) {
    const int other = static_cast<int>(pairs[p]->other) + 1;
    const std::size_t at[1] = {p};
    check(nc_put_var1_int(ncid, other_var, at, &other));
    for (int c = 0; c < kPairComponents; ++c) {
      const ComponentStatistics& stats = pairs[p]->statistics.whole()[c];
      const double rms = stats.count() > 0.0 ? stats.rms() * kMillimetresPerMetre : kDoubleFill;
      check(nc_put_var1_double(ncid, rms_vars[c], at, &rms));
    }
  }
  for (std::size_t s = 0; s < sources.size(); ++s) {
    const SourceIdentity& id = sources[s].identity;
    const Satellite* satellite = id.satellite.satellite;
    const char* values[4] = {id.path.c_str(), id.format.c_str(), id.orbit_class.c_str(),
                             satellite != nullptr ? satellite->name : ""};
    const int vars[4] = {file_var, format_var, class_var, satellite_var};
    const std::size_t at[1] = {s};
    for (int k = 0; k < 4; ++k) check(nc_put_var1_string(ncid, vars[k], at, &values[k]));
  }
  check(nc_close(ncid));
  rename_diffs_temporary(path_.c_str());
  finished_ = true;
}
