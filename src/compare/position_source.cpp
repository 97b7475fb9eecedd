#include "compare/position_source.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// What a product's epoch gives the table.
enum class EpochKind : unsigned char {
  kPosition,         // a position at an epoch
  kAltitudeMissing,  // left out: its altitude is the fill value
  kEpochMissing,     // left out: its epoch is an empty cell
};

// The epochs of one slice as converted: each one's kind and, for a
// position, its epoch (GPS s) and Earth-fixed position (m). The vectors keep
// their memory from slice to slice.
struct ConvertedSlice {
  std::vector<EpochKind> kind;
  std::vector<double> t;
  std::vector<double> x;
  std::vector<double> y;
  std::vector<double> z;
};

// Converts every epoch of `slice` of the product of `header` into `out`.
void convert_slice(const ProductHeader& header, const ProductSlice& slice, ConvertedSlice* out) {
  out->kind.resize(slice.count);
  out->t.resize(slice.count);
  out->x.resize(slice.count);
  out->y.resize(slice.count);
  out->z.resize(slice.count);
  for (std::size_t k = 0; k < slice.count; ++k) {
    if (slice.altitude[k] == header.altitude_fill) {
      out->kind[k] = EpochKind::kAltitudeMissing;
      continue;
    }
    const double t = gps_from_tai(slice.time_tai[k]);
    if (!(std::fabs(t) < kLargestEpochSeconds)) {
      out->kind[k] = EpochKind::kEpochMissing;
      continue;
    }
    double xyz[3];
    // The unpacking of the check (epoch_comparison.cpp), in its order.
    gd2xyz(xyz, static_cast<double>(slice.latitude[k]) * header.latitude_scale,
           static_cast<double>(slice.longitude[k]) * header.longitude_scale,
           static_cast<double>(slice.altitude[k]) * header.altitude_scale + header.altitude_offset,
           header.ellipsoid);
    out->kind[k] = EpochKind::kPosition;
    out->t[k] = t;
    out->x[k] = xyz[0];
    out->y[k] = xyz[1];
    out->z[k] = xyz[2];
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

  // Each epoch's position is formed on the threads, into the buffers of its
  // slice's place; the slices are appended to the table in product order,
  // where an epoch not after the one kept before it is left out.
  std::vector<ConvertedSlice> converted(product_slices_in_flight(threads));
  OrbitTable& table = source->table;
  table.clear();
  table.reserve(header.count);
  read_product_slices(
      reader, slice_epochs > 0 ? slice_epochs : kSliceEpochs, threads,
      [&](std::size_t place, const ProductSlice& slice) { convert_slice(header, slice, &converted[place]); },
      [&](std::size_t place, const ProductSlice& slice) {
        const ConvertedSlice& c = converted[place];
        for (std::size_t k = 0; k < slice.count; ++k) {
          switch (c.kind[k]) {
            case EpochKind::kAltitudeMissing:
              ++id.altitude_missing;
              continue;
            case EpochKind::kEpochMissing:
              ++id.epoch_missing;
              continue;
            case EpochKind::kPosition:
              break;
          }
          if (!table.t.empty() && !(c.t[k] > table.t.back())) {
            ++id.not_increasing;
            continue;
          }
          table.append(c.t[k], c.x[k], c.y[k], c.z[k]);
        }
      });
  reader.close();
  std::printf("*** SUCCESS reading netCDF file. %d epochs\n", table.size());
}
