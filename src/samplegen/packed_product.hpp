// The altimetry product as stored: TAI epochs and int32 packed values.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace samplegen {

// Packing of the stored values: physical value = stored * scale (+ offset).
inline constexpr double kLatLonScale = 1e-6;           // degrees per unit
inline constexpr double kAltitudeScale = 1e-4;         // m per unit
inline constexpr double kAltitudeOffset = 1300000.0;   // m
inline constexpr double kSshaScale = 1e-4;             // m per unit
// Stored value meaning "no value" (altitude and ssha).
inline constexpr std::int32_t kPackedFill = std::numeric_limits<std::int32_t>::max();

// One product: its title, reference ellipsoid and packing, and, per epoch,
// the epoch and the packed geodetic position and sea surface height anomaly.
// The packing defaults to the sample products'; a product that needs a finer
// one sets its own (the file carries it in scale_factor and add_offset).
struct PackedProduct {
  std::string title = "Sample altimetry product: synthetic orbit, WGS 84 geodetic positions";
  // The layout written, by quelmar's name of it: "grouped", "sentinel3" or
  // "jason"; and whether the epochs are the layout's 20 Hz ones (the 1 Hz
  // variables, where the layout needs them, then hold every 20th epoch).
  std::string layout = "grouped";
  bool twenty_hz = false;
  double semi_major_axis = 0.0;  // m
  double flattening = 0.0;       // dimensionless
  double latitude_scale = kLatLonScale;      // degrees per unit
  double longitude_scale = kLatLonScale;     // degrees per unit
  double altitude_scale = kAltitudeScale;    // m per unit
  double altitude_offset = kAltitudeOffset;  // m
  std::vector<double> time_tai;  // TAI seconds since 2000-01-01 00:00:00
  std::vector<std::int32_t> latitude;   // degrees / latitude_scale
  std::vector<std::int32_t> longitude;  // degrees in [0, 360), or [-180, 180), / longitude_scale
  std::vector<std::int32_t> altitude;   // (m - altitude_offset) / altitude_scale, or kPackedFill
  std::vector<std::int32_t> ssha;       // m / kSshaScale, or kPackedFill
};

}  // namespace samplegen
