#include "product_packing.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include <GeographicLib/Geocentric.hpp>

#include "angles.hpp"
#include "ssha_signal.hpp"

namespace samplegen {
namespace {

// Nearest packed integer to value / scale (ties away from zero).
long pack(double value, double scale) { return std::lround(value / scale); }

}  // namespace

std::optional<PackedProduct> pack_product(std::vector<double> time_tai, std::span<const Position> positions,
                                          double altitude_bias, std::uint64_t seed, bool signed_longitudes,
                                          const Packing& packing) {
  // Packed longitude of a full turn, which is stored as 0 to keep longitudes in [0, 360).
  const long packed_full_turn = std::lround(kTurnDegrees / packing.longitude_scale);
  // Packed longitude of half a turn, the first one a signed longitude stores as -180.
  const long packed_half_turn = packed_full_turn / 2;
  const GeographicLib::Geocentric& wgs84 = GeographicLib::Geocentric::WGS84();
  const std::size_t n = time_tai.size();
  PackedProduct p;
  set_packing(p, packing);
  p.semi_major_axis = wgs84.EquatorialRadius();
  p.flattening = wgs84.Flattening();
  p.latitude.resize(n);
  p.longitude.resize(n);
  p.altitude.resize(n);
  p.ssha.resize(n);
  SshaSignal ssha(seed);
  for (std::size_t i = 0; i < n; ++i) {
    double lat = 0.0, lon = 0.0, h = 0.0;
    wgs84.Reverse(positions[i][0], positions[i][1], positions[i][2], lat, lon, h);
    if (lon < 0.0) lon += kTurnDegrees;  // Reverse gives [-180, 180]
    const double altitude = (h + altitude_bias - packing.altitude_offset) / packing.altitude_scale;
    if (!packable(altitude, packing.fill)) {
      std::fprintf(stderr, "quelmar-samplegen: altitude %f m at ttai = %f cannot be packed\n", h + altitude_bias,
                   time_tai[i]);
      return std::nullopt;
    }
    p.latitude[i] = static_cast<std::int32_t>(pack(lat, packing.latitude_scale));
    const long packed_lon = pack(lon, packing.longitude_scale);
    long stored_lon = packed_lon == packed_full_turn ? 0 : packed_lon;  // [0, 360)
    if (signed_longitudes && stored_lon >= packed_half_turn) stored_lon -= packed_full_turn;  // [-180, 180)
    p.longitude[i] = static_cast<std::int32_t>(stored_lon);
    p.altitude[i] = static_cast<std::int32_t>(std::lround(altitude));
    const std::optional<double> value = ssha.next(lat, lon);
    p.ssha[i] = value ? static_cast<std::int32_t>(pack(*value, packing.ssha_scale)) : packing.fill;
  }
  p.time_tai = std::move(time_tai);
  return p;
}

}  // namespace samplegen
