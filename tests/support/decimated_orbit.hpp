// How well the orbit interpolation restores records it was not given: keep
// every k-th record of an orbit table, interpolate the kept table at the
// epochs of the others, and compare with the records left out. Shared by the
// SP3 interpolation test and the bench tool that measures real orbit files.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "numerics/interporb.hpp"
#include "orbit/orbit_table.hpp"

namespace quelmar_test {

// Differences, interpolated minus left-out record, in metres.
struct DecimationErrors {
  std::int64_t compared = 0;   // left-out records inside the kept table's span
  double radial_rms = 0.0;     // of the radial component (along the record's position vector)
  double radial_max = 0.0;     // largest |radial component|
  double distance_max = 0.0;   // largest 3-D distance
  // The same two radial figures where the 8 records of the interpolation lie
  // 4 on each side of the epoch; nearer the table's ends they are off-centre,
  // and the error grows by up to two orders of magnitude.
  std::int64_t centred = 0;
  double centred_radial_rms = 0.0;
  double centred_radial_max = 0.0;
};

// Keeps records 0, k, 2k, ... of `orbit` and interpolates at the others
// between the first and the last kept one. The ellipsoid only serves the
// geodetic conversion that interporb also does (WGS84 here).
inline DecimationErrors decimation_errors(const OrbitTable& orbit, std::int32_t k) {
  OrbitTable kept;
  for (std::int32_t i = 0; i < orbit.size(); i += k) kept.append(orbit.t[i], orbit.x[i], orbit.y[i], orbit.z[i]);
  constexpr Ellipsoid kWgs84{6378137.0, 1.0 / 298.257223563};
  DecimationErrors e;
  double sum_squares = 0.0, centred_squares = 0.0;
  const std::int32_t last_kept = (orbit.size() - 1) / k * k;
  for (std::int32_t i = 0; i < last_kept; ++i) {
    if (i % k == 0) continue;
    double xyz[3], llh[3];
    if (interporb(xyz, llh, nullptr, kept.view(), orbit.t[i], kWgs84) != 0)
      continue;
    const double dx = xyz[0] - orbit.x[i], dy = xyz[1] - orbit.y[i], dz = xyz[2] - orbit.z[i];
    const double r = std::sqrt(orbit.x[i] * orbit.x[i] + orbit.y[i] * orbit.y[i] + orbit.z[i] * orbit.z[i]);
    const double radial = (dx * orbit.x[i] + dy * orbit.y[i] + dz * orbit.z[i]) / r;
    sum_squares += radial * radial;
    e.radial_max = std::max(e.radial_max, std::fabs(radial));
    e.distance_max = std::max(e.distance_max, std::sqrt(dx * dx + dy * dy + dz * dz));
    ++e.compared;
    const std::int32_t below = i / k;  // the kept record before the epoch
    if (below >= 3 && below + 4 < kept.size()) {
      centred_squares += radial * radial;
      e.centred_radial_max = std::max(e.centred_radial_max, std::fabs(radial));
      ++e.centred;
    }
  }
  if (e.compared > 0) e.radial_rms = std::sqrt(sum_squares / static_cast<double>(e.compared));
  if (e.centred > 0) e.centred_radial_rms = std::sqrt(centred_squares / static_cast<double>(e.centred));
  return e;
}

}  // namespace quelmar_test
