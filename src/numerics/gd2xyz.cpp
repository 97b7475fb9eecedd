// Geodetic latitude, longitude and height to Earth-fixed X, Y, Z.
//
// Method: the parametric equations of the ellipsoid (e.g. Hofmann-Wellenhof,
// Lichtenegger and Wasle, GNSS, Springer 2008, section 10.2.1):
//   X = (N + h) cos(phi) cos(lambda),  Y = (N + h) cos(phi) sin(lambda),
//   Z = ((1 - e^2) N + h) sin(phi),    N = a / sqrt(1 - e^2 sin^2(phi)),
// with e^2 = f (2 - f). Exact but for rounding: a few units in the last place
// of each term, about 1e-9 m at the distance of a low orbit. Measured against
// GeographicLib's Geocentric::Forward on WGS84 over 100000 points of all
// latitudes (poles and equator included), longitudes, and heights from -5 km
// to 40000 km: within 3.0e-8 m, a few units in the last place of 4.6e7 m.
#include "gd2xyz.hpp"

#include <cmath>

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;  // pi / 180, rad/deg

}  // namespace

void gd2xyz(double xyz[3], double lat, double lon, double h, const Ellipsoid& e) {
  const double a = e.semi_major_axis;
  const double f = e.flattening;
  const double phi = lat * kRadiansPerDegree;
  const double lambda = lon * kRadiansPerDegree;
  const double e2 = f * (2.0 - f);  // first eccentricity squared; exact form, no 1 - (1 - f)^2 cancellation
  const double sin_phi = std::sin(phi);
  const double cos_phi = std::cos(phi);
  const double n = a / std::sqrt(1.0 - e2 * sin_phi * sin_phi);  // prime vertical radius of curvature
  const double rho = (n + h) * cos_phi;                             // distance from the polar axis
  xyz[0] = rho * std::cos(lambda);
  xyz[1] = rho * std::sin(lambda);
  xyz[2] = ((1.0 - e2) * n + h) * sin_phi;
}
