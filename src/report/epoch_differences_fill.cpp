#include "report/epoch_differences_fill.hpp"

#include <cmath>
#include <numbers>

#include "numerics/gd2xyz.hpp"
#include "report/orbit_frame.hpp"

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// The unit normal of the ellipsoid at geodetic latitude `latitude` and
// longitude `longitude` (deg), Earth-fixed: (cos phi cos lambda,
// cos phi sin lambda, sin phi).
void ellipsoid_normal(double n[3], double latitude, double longitude) {
  const double phi = latitude * kRadiansPerDegree;
  const double lambda = longitude * kRadiansPerDegree;
  const double cos_phi = std::cos(phi);
  n[0] = cos_phi * std::cos(lambda);
  n[1] = cos_phi * std::sin(lambda);
  n[2] = std::sin(phi);
}

}  // namespace

void fill_compared_outcome(const ProductHeader& header, const ProductSlice& product, std::size_t k,
                           const ReportRow& row, const double xyz[3], const double vel[3], EpochDifferences* outcome,
                           PairTerms* terms) {
  outcome->packed_latitude = product.latitude[k];
  outcome->packed_longitude = product.longitude[k];
  outcome->packed_altitude = product.altitude[k];
  outcome->packed_ssha = product.ssha[k];

  double product_xyz[3];
  gd2xyz(product_xyz, row.product_latitude, row.product_longitude, row.product_altitude, header.ellipsoid);
  const double d[3] = {xyz[0] - product_xyz[0], xyz[1] - product_xyz[1], xyz[2] - product_xyz[2]};
  // One frame for both vectors split along it.
  const OrbitFrame frame = orbit_frame(xyz, vel);
  const FrameComponents c = split_in_frame(frame, d, vel);
  outcome->radial = c.radial;
  outcome->along_track = c.along_track;
  outcome->cross_track = c.cross_track;
  outcome->along_speed = c.along_speed;

  // The normal at the orbit's own latitude and longitude: the altitude
  // difference is measured along it (the product's differs by the angle the
  // positions subtend at the Earth's centre, some 1e-8 rad per 10 cm).
  double n[3];
  ellipsoid_normal(n, row.orbit_latitude, row.orbit_longitude);
  outcome->ttai = row.ttai;
  outcome->altitude_difference = row.altitude_difference;
  outcome->altitude_rate = vel[0] * n[0] + vel[1] * n[1] + vel[2] * n[2];
  outcome->normal_along = split_in_frame(frame, n, vel).along_track;
  if (terms == nullptr) return;
  PairEpoch pair;
  pair.ttai = row.ttai;
  for (int c = 0; c < 3; ++c) {
    pair.position[c] = xyz[c];
    pair.velocity[c] = vel[c];
    pair.difference[c] = d[c];
  }
  pair.radial = c.radial;
  pair.along_track = c.along_track;
  pair.cross_track = c.cross_track;
  *terms = pair_terms(pair, frame);  // the Earth-fixed frame formed above
}
