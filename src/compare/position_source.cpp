#include "compare/position_source.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "io/process_exit.hpp"
#include "numerics/gd2xyz.hpp"
#include "orbit/orbit_class.hpp"
#include "product/ncerr.hpp"
#include "product/product_folder.hpp"
#include "time/gps_tai.hpp"

namespace {

// Epochs read from the product at once: some 1.3 MB of values.
constexpr std::size_t kReadEpochs = 65536;
// No epoch lies this far from 2000 (some 31 700 years, s): beyond it, or not
// finite, a product's epoch is an empty cell (the reader leaves its fill
// value, netCDF's default 9.97e36, as it is).
constexpr double kLargestEpochSeconds = 1e12;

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

void load_product_source(const char* path, const ProductChoice& choice, PositionSource* source) {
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

  OrbitTable& table = source->table;
  table.clear();
  table.reserve(header.count);
  reader.cache_for_slices(std::min(kReadEpochs, std::max<std::size_t>(header.count, 1)));
  ProductSlice slice;
  for (std::size_t first = 0; first < header.count; first += kReadEpochs) {
    const std::size_t count = std::min(kReadEpochs, header.count - first);
    const int status = reader.read(first, count, slice.resize(first, count));
    if (status != 0) reader.fail(status);
    for (std::size_t k = 0; k < count; ++k) {
      if (slice.altitude[k] == header.altitude_fill) {
        ++id.altitude_missing;
        continue;
      }
      const double t = gps_from_tai(slice.time_tai[k]);
      if (!(std::fabs(t) < kLargestEpochSeconds)) {
        ++id.epoch_missing;
        continue;
      }
      if (!table.t.empty() && !(t > table.t.back())) {
        ++id.not_increasing;
        continue;
      }
      double xyz[3];
      // The unpacking of the check (epoch_comparison.cpp), in its order.
      gd2xyz(xyz, static_cast<double>(slice.latitude[k]) * header.latitude_scale,
             static_cast<double>(slice.longitude[k]) * header.longitude_scale,
             static_cast<double>(slice.altitude[k]) * header.altitude_scale + header.altitude_offset,
             header.ellipsoid);
      table.append(t, xyz[0], xyz[1], xyz[2]);
    }
  }
  reader.close();
  std::printf("*** SUCCESS reading netCDF file. %d epochs\n", table.size());
}
