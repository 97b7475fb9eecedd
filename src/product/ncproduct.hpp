// The altimetry product as the comparison needs it: ellipsoid, epochs and
// the packed positions and ssha with their packing attributes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Most epochs a product may hold: the report numbers epochs with a 32-bit
// signed index.
inline constexpr std::size_t kMaxProductEpochs = 2147483647;

// Filled by readncproduct. The five arrays hold exactly `count` elements
// each and are owned here, so they are released with the record.
//
// Unpacking: latitude = stored * latitude_scale (deg);
//            longitude = stored * longitude_scale (deg);
//            altitude = stored * altitude_scale + altitude_offset (m);
//            ssha = stored * ssha_scale (m) unless stored == ssha_fill.
struct ncproduct {
  std::size_t count = 0;          // length of the "time" dimension of group "data_01"
  double semi_major_axis = 0.0;   // reference ellipsoid, metres, finite and > 0
  double flattening = 0.0;        // reference ellipsoid, finite, in [0, 1)

  std::unique_ptr<double[]> time_tai;  // epochs, TAI seconds since 2000-01-01 00:00:00

  std::unique_ptr<std::int32_t[]> latitude;  // packed degrees
  double latitude_scale = 0.0;

  std::unique_ptr<std::int32_t[]> longitude;  // packed degrees
  double longitude_scale = 0.0;

  std::unique_ptr<std::int32_t[]> altitude;  // packed metres
  double altitude_scale = 0.0;
  double altitude_offset = 0.0;
  std::int32_t altitude_fill = 0;  // stored value that marks a missing altitude

  std::unique_ptr<std::int32_t[]> ssha;  // packed sea surface height anomaly, metres
  double ssha_scale = 0.0;
  std::int32_t ssha_fill = 0;  // stored value that marks a missing ssha
};
