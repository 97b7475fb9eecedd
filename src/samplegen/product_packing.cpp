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

// Packed longitude of a full turn, which is stored as 0 to keep longitudes in [0, 360).
const long kPackedFullTurn = std::lround(kTurnDegrees / kLatLonScale);
// Packed longitude of half a turn, the first one a signed longitude stores as -180.
const long kPackedHalfTurn = kPackedFullTurn / 2;

// Nearest packed integer to value / scale (ties away from zero).
long pack(double value, double scale) { return std::lround(value / scale); }

}  // namespace

std::optional<PackedProduct> pack_product(std::vector<double> time_tai, std::span<const Position> positions,
                                          double altitude_bias, std::uint64_t seed, bool signed_longitudes) {
  const GeographicLib::Geocentric& wgs84 = GeographicLib::Geocentric::WGS84();
  const std::size_t n = time_tai.size();
  PackedProduct p;
  p.semi_major_axis = wgs84.EquatorialRadius();
  p.flattening = wgs84.Flattening();
  p.latitude.resize(n);
  p.longitude.resize(n);
  p.altitude.resize(n);
  p.ssha.resize(n);
  SshaSignal ssha(seed);
  // Packed altitudes a valid epoch may have: the int32 range less the fill value.
  const double lowest = std::numeric_limits<std::int32_t>::min();
  const double highest = kPackedFill - 1;
  for (std::size_t i = 0; i < n; ++i) {
    double lat = 0.0, lon = 0.0, h = 0.0;
    wgs84.Reverse(positions[i][0], positions[i][1], positions[i][2], lat, lon, h);
    if (lon < 0.0) lon += kTurnDegrees;  // Reverse gives [-180, 180]
    const double altitude = (h + altitude_bias - kAltitudeOffset) / kAltitudeScale;
    if (!(altitude >= lowest && altitude <= highest)) {
      std::fprintf(stderr, "quelmar-samplegen: altitude %f m at ttai = %f cannot be packed\n", h + altitude_bias,
                   time_tai[i]);
      return std::nullopt;
    }
    p.latitude[i] = static_cast<std::int32_t>(pack(lat, kLatLonScale));
    const long packed_lon = pack(lon, kLatLonScale);
    long stored_lon = packed_lon == kPackedFullTurn ? 0 : packed_lon;  // [0, 360)
    if (signed_longitudes && stored_lon >= kPackedHalfTurn) stored_lon -= kPackedFullTurn;  // [-180, 180)
    p.longitude[i] = static_cast<std::int32_t>(stored_lon);
    p.altitude[i] = static_cast<std::int32_t>(std::lround(altitude));
    const std::optional<double> value = ssha.next(lat, lon);
    p.ssha[i] = value ? static_cast<std::int32_t>(pack(*value, kSshaScale)) : kPackedFill;
  }
  p.time_tai = std::move(time_tai);
  return p;
}

}  // namespace samplegen
