// The altimetry product as stored: TAI epochs and int32 packed values.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "product_conventions.hpp"

namespace samplegen {

// Packing of the stored values: physical value = stored * scale (+ offset).
inline constexpr double kLatLonScale = 1e-6;           // degrees per unit
inline constexpr double kAltitudeScale = 1e-4;         // m per unit
inline constexpr double kAltitudeOffset = 1300000.0;   // m
inline constexpr double kSshaScale = 1e-4;             // m per unit
// Stored value meaning "no value" (altitude and ssha).
inline constexpr std::int32_t kPackedFill = std::numeric_limits<std::int32_t>::max();

// A packing of the stored values, as a layout may fix it.
struct Packing {
  double latitude_scale;   // degrees per unit
  double longitude_scale;  // degrees per unit
  double altitude_scale;   // m per unit
  double altitude_offset;  // m
  double ssha_scale;       // m per unit
  std::int32_t fill;       // stored value meaning "no value"
};

// The sample products' packing.
inline constexpr Packing kSamplePacking{kLatLonScale, kLatLonScale, kAltitudeScale, kAltitudeOffset, kSshaScale,
                                        kPackedFill};

// Whether `value` (a physical value over its scale, before rounding) lies
// in the int32 range less `fill`, the packed value meaning "no value" (one
// end of the range).
inline bool packable(double value, std::int32_t fill) {
  constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();
  const double lowest = fill == kLowest ? kLowest + 1.0 : kLowest;
  const double highest = fill == kHighest ? kHighest - 1.0 : kHighest;
  return value >= lowest && value <= highest;
}

// One product: its title, reference ellipsoid and packing, and, per epoch,
// the epoch and the packed geodetic position and sea surface height anomaly.
// The packing defaults to the sample products'; a product that needs a finer
// one sets its own (the file carries it in scale_factor and add_offset).
struct PackedProduct {
  std::string title = "Sample altimetry product: synthetic orbit, WGS 84 geodetic positions";
  // The layout written, by its name in sample_layouts.hpp: "grouped",
  // "sentinel3", "jason" or "cryosat"; and whether the epochs are the
  // layout's 20 Hz ones (the 1 Hz variables, where the layout needs them,
  // then hold every 20th epoch).
  std::string layout = "grouped";
  bool twenty_hz = false;
  // How the file writes what the layout leaves open.
  ProductConventions conventions;
  double semi_major_axis = 0.0;  // m
  double flattening = 0.0;       // dimensionless
  double latitude_scale = kLatLonScale;      // degrees per unit
  double longitude_scale = kLatLonScale;     // degrees per unit
  double altitude_scale = kAltitudeScale;    // m per unit
  double altitude_offset = kAltitudeOffset;  // m
  double ssha_scale = kSshaScale;            // m per unit
  std::int32_t fill = kPackedFill;           // stored altitude and ssha meaning "no value"
  std::vector<double> time_tai;  // TAI seconds since 2000-01-01 00:00:00
  std::vector<std::int32_t> latitude;   // degrees / latitude_scale
  std::vector<std::int32_t> longitude;  // degrees in [0, 360), or [-180, 180), / longitude_scale
  std::vector<std::int32_t> altitude;   // (m - altitude_offset) / altitude_scale, or fill
  std::vector<std::int32_t> ssha;       // m / ssha_scale, or fill
};

// Sets the packing fields of `product` to `packing`.
inline void set_packing(PackedProduct& product, const Packing& packing) {
  product.latitude_scale = packing.latitude_scale;
  product.longitude_scale = packing.longitude_scale;
  product.altitude_scale = packing.altitude_scale;
  product.altitude_offset = packing.altitude_offset;
  product.ssha_scale = packing.ssha_scale;
  product.fill = packing.fill;
}

}  // namespace samplegen
