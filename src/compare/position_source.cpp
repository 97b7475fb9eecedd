#include "compare/position_source.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "io/process_exit.hpp"
#include "numerics/gd2xyz.hpp"
#include "orbit/orbit_class.hpp"
#include "product/ncerr.hpp"
#include "product/product_folder.hpp"
#include "product/product_slices.hpp"
#include "time/gps_tai.hpp"

namespace {

// Epochs read from the product and converted at once: some 1 ms of work on
// a thread, 0.7 MB of values and positions a slice in flight.
constexpr std::size_t kSliceEpochs = 16384;
// No epoch lies this far from 2000 (some 31 700 years, s): beyond it, or not
// finite, a product's epoch is an empty cell (the reader leaves its fill
// value, netCDF's default 9.97e36, as it is).
constexpr double kLargestEpochSeconds = 1e12;

// The epochs of one slice as converted: its positions in product order (a
// table that keeps its memory from slice to slice) and the epochs left out.
struct ConvertedSlice {
  OrbitTable positions;
  bool increasing = true;              // each position's epoch after the one before it
  std::uint64_t altitude_missing = 0;  // its altitude is the fill value
  std::uint64_t epoch_missing = 0;     // its epoch is an empty cell
};

// Converts every epoch of `slice` of the product of `header` into `out`.
void convert_slice(const ProductHeader& header, const ProductSlice& slice, ConvertedSlice* out) {
  out->positions.clear();
  out->increasing = true;
  out->altitude_missing = 0;
  out->epoch_missing = 0;
  for (std::size_t k = 0; k < slice.count; ++k) {
    if (slice.altitude[k] == header.altitude_fill) {
      ++out->altitude_missing;
      continue;
    }
    const double t = gps_from_tai(slice.time_tai[k]);
    if (!(std::fabs(t) < kLargestEpochSeconds)) {
      ++out->epoch_missing;
      continue;
    }
    double xyz[3];
    // The unpacking of the check (epoch_comparison.cpp), in its order.
    gd2xyz(xyz, static_cast<double>(slice.latitude[k]) * header.latitude_scale,
           static_cast<double>(slice.longitude[k]) * header.longitude_scale,
           static_cast<double>(slice.altitude[k]) * header.altitude_scale + header.altitude_offset,
           header.ellipsoid);
    out->increasing = out->increasing && (out->positions.t.empty() || t > out->positions.t.back());
    out->positions.append(t, xyz[0], xyz[1], xyz[2]);
  }
}

// Sizes the four arrays of `table` to `n` samples each: on this thread,
// or when `side_by_side` on a thread of its own for each, whose ends the
// caller waits for (the threads returned) before it touches the table. The
// pages of a 20 Hz day's arrays (55 MB) are first touched here, which took
// the one thread that stores the slices some 25 ms of page faults a
// product when it appended them; side by side with the product's first
// slices being read, the sizing costs the run nothing measurable.
std::vector<std::jthread> size_table(OrbitTable* table, std::size_t n, bool side_by_side) {
  std::vector<std::jthread> threads;
  for (std::vector<double>* a : {&table->t, &table->x, &table->y, &table->z}) {
    if (side_by_side) {
      threads.emplace_back([a, n] { a->resize(n); });
    } else {
      a->resize(n);
    }
  }
  return threads;
}

// Stores the positions of `slice` in `table` from the sample `*kept` on
// (the table sized to hold them), leaving out (and counting in
// `not_increasing`) each one not after the one kept before it, and moves
// `*kept` past them; a slice whose epochs all follow the last kept, as a
// product's do, in one copy of each array.
void store_slice(const ConvertedSlice& slice, OrbitTable* table, std::size_t* kept, std::uint64_t* not_increasing) {
  const OrbitTable& from = slice.positions;
  if (from.t.empty()) return;
  const std::size_t at = *kept;
  if (slice.increasing && (at == 0 || from.t.front() > table->t[at - 1])) {
    std::copy(from.t.begin(), from.t.end(), table->t.begin() + at);
    std::copy(from.x.begin(), from.x.end(), table->x.begin() + at);
    std::copy(from.y.begin(), from.y.end(), table->y.begin() + at);
    std::copy(from.z.begin(), from.z.end(), table->z.begin() + at);
    *kept += from.t.size();
    return;
  }
  for (std::size_t k = 0; k < from.t.size(); ++k) {
    if (*kept > 0 && !(from.t[k] > table->t[*kept - 1])) {
      ++*not_increasing;
      continue;
    }
    table->t[*kept] = from.t[k];
    table->x[*kept] = from.x[k];
    table->y[*kept] = from.y[k];
    table->z[*kept] = from.z[k];
    ++*kept;
  }
}

}  // namespace

void load_orbit_source(const OrbitFormat& format, const char* path, const OrbitRequest& request,
                       PositionSource* source) {
  OrbitFacts facts;
  if (format.read(&source->table, path, request, &facts) != 0) {
    std::fprintf(stderr, "ERROR: Could not read file %s\n", path);
    exit_process(kExitFailure);
  }
  SourceIdentity& id = source->identity;
  id = SourceIdentity{};
  id.path = path;
  id.format = format.json_name;
  id.orbit_class = orbit_class_name(orbit_class_of(format, facts));
  id.satellites = facts.satellites;
  id.provenance = facts.provenance;
  id.frame = facts.frame;
  if (format.identity_of != nullptr) {
    const bool chosen = request.satellite != nullptr && format.several_satellites;
    id.satellite = format.identity_of(chosen                    ? std::string(request.satellite)
                                      : facts.satellites.empty() ? std::string()
                                                                 : facts.satellites.front());
  }
}

void load_product_source(const char* path, const ProductChoice& choice, std::size_t threads, std::size_t slice_epochs,
                         PositionSource* source) {
  std::string file;
  std::string fault;
  if (!product_measurement_file(path, &file, &fault)) {
    std::fprintf(stderr, "ERROR: %s\n", fault.c_str());
    product_unreadable(path);
  }
  ProductReader reader(file.c_str(), choice);
  const ProductHeader& header = reader.header();
  SourceIdentity& id = source->identity;
  id = SourceIdentity{};
  id.path = path;
  id.is_product = true;
  id.format = "product";
  id.satellite = identity_of_mission(header.mission);
  id.measurement_file = file;
  id.layout = header.layout->name;
  id.rate_hz = header.rate_hz;
  id.time_scale = time_scale_name(header.layout->time_scale);
  id.mission = header.mission;
  id.ellipsoid = header.ellipsoid;
  id.ellipsoid_source = ellipsoid_source_name(header.ellipsoid_source);
  id.product_epochs = header.count;

  // Each epoch's position is formed on the threads, into the table of its
  // slice's place; the slices' positions are appended to the source's table
  // in product order, where one not after the one kept before it is left out.
  std::vector<ConvertedSlice> converted(product_slices_in_flight(threads));
  OrbitTable& table = source->table;
  table.clear();
  const std::size_t per_slice = slice_epochs > 0 ? slice_epochs : kSliceEpochs;
  // A product of one slice is read on this thread alone (read_product_slices).
  std::vector<std::jthread> sizing = size_table(&table, header.count, threads > 1 && header.count > per_slice);
  std::size_t kept = 0;  // samples of the table stored
  read_product_slices(
      reader, per_slice, threads,
      [&](std::size_t place, const ProductSlice& slice) { convert_slice(header, slice, &converted[place]); },
      [&](std::size_t place, const ProductSlice&) {
        // The table is sized once its threads have ended.
        sizing.clear();
        const ConvertedSlice& c = converted[place];
        id.altitude_missing += c.altitude_missing;
        id.epoch_missing += c.epoch_missing;
        store_slice(c, &table, &kept, &id.not_increasing);
      });
  // The epochs left out leave room at the end (a product without a slice
  // to store had its table sized all the same): the arrays shrink, their
  // memory kept.
  sizing.clear();
  for (std::vector<double>* a : {&table.t, &table.x, &table.y, &table.z}) a->resize(kept);
  reader.close();
  std::printf("*** SUCCESS reading netCDF file. %d epochs\n", table.size());
}
