// The altimetry product as stored: TAI epochs and int32 packed values.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace samplegen {

// Packing of the stored values: physical value = stored * scale (+ offset).
inline constexpr double kLatLonScale = 1e-6;           // degrees per unit
inline constexpr double kAltitudeScale = 1e-4;         // m per unit
inline constexpr double kAltitudeOffset = 1300000.0;   // m
inline constexpr double kSshaScale = 1e-4;             // m per unit
// Stored value meaning "no value" (altitude and ssha).
inline constexpr std::int32_t kPackedFill = std::numeric_limits<std::int32_t>::max();

// One product: its reference ellipsoid and, per epoch, the epoch and the
// packed geodetic position and sea surface height anomaly.
struct PackedProduct {
  double semi_major_axis = 0.0;  // m
  double flattening = 0.0;       // dimensionless
  std::vector<double> time_tai;  // TAI seconds since 2000-01-01 00:00:00
  std::vector<std::int32_t> latitude;   // degrees / kLatLonScale
  std::vector<std::int32_t> longitude;  // degrees in [0, 360), or [-180, 180), / kLatLonScale
  std::vector<std::int32_t> altitude;   // (m - kAltitudeOffset) / kAltitudeScale
  std::vector<std::int32_t> ssha;       // m / kSshaScale, or kPackedFill
};

}  // namespace samplegen
