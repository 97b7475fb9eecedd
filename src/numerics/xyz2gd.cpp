// Earth-fixed Cartesian position to geodetic latitude, longitude and height.
//
// Method: for a flattened ellipsoid, Newton's method in two unknowns
// (latitude phi, height h) on the residuals of the parametric equations
//   F = (N + h) cos(phi) - rho,   E = ((1 - e^2) N + h) sin(phi) - z,
// N = a / sqrt(1 - e^2 sin^2(phi)) the prime vertical radius, started from the
// latitude of the surface point below (x, y, z) and the distance to it, and
// iterated until both residuals are within 1e-14 a (quadratic convergence:
// three corrections for a low orbit). Measured against GeographicLib's
// Geocentric::Reverse on WGS84 over 100000 points of all latitudes (poles and
// equator included), all longitude quadrants and heights from -5 km to
// 40000 km: latitude within 5.3e-13 degree, longitude within 7.1e-14 degree,
// height within 6.9e-8 m. Positions beyond about 5e8 m, where one unit in the
// last place exceeds the tolerance, may never converge.
#include "xyz2gd.hpp"

#include <cmath>
#include <cstdio>

#include "io/diagnostics.hpp"
#include "io/process_exit.hpp"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;  // pi / 180, rad/deg
constexpr double kHalfPi = 1.5707963267948966;              // rad
constexpr double kThreeHalvesPi = 4.71238898038469;         // rad
constexpr double kTwoPi = 6.283185307179586;                // rad
constexpr double kPoleLatitude = 90.0;                      // deg
constexpr double kHalfTurn = 180.0;                         // deg
constexpr double kFullTurn = 360.0;                         // deg
constexpr double kRelativeTolerance = 1e-14;                // residual bound, fraction of a
constexpr int kMaxCorrections = 101;                        // Newton corrections before giving up

}  // namespace

int xyz2gd(double* lat, double* lon, double* h, double x, double y, double z, const Ellipsoid& e) {
  const double a = e.semi_major_axis;
  const double f = e.flattening;
  if (f < 0.0) {
    write_diagnostic("ERROR: xyz2gd - Flattening must be >= 0.0");
    return 1;
  }
  const double rho = std::sqrt(x * x + y * y);
  const double r = std::sqrt(x * x + y * y + z * z);

  double lat_deg;
  double lon_deg;
  double height;
  if (rho == 0.0) {
    if (z == 0.0) {
      write_diagnostic("ERROR: xyz2gd - Error all three components are equal to zero\n");
      return 1;
    }
    lat_deg = z > 0.0 ? kPoleLatitude : -kPoleLatitude;
    lon_deg = 0.0;
    height = std::fabs(z) - (1.0 - f) * a;  // above the pole: distance minus the semi-minor axis
  } else {
    double lambda;
    if (x != 0.0) {
      lambda = std::atan2(y, x);
      if (lambda < 0.0) {
        lambda += kTwoPi;  // into [0, 2 pi); the caller's range comes from the final shift
      }
    } else {
      lambda = y > 0.0 ? kHalfPi : kThreeHalvesPi;
    }

    double phi;
    if (f == 0.0) {
      phi = std::atan(z / rho);  // sphere: geodetic = geocentric latitude
      height = r - a;
    } else {
      const double e2 = (2.0 - f) * f;
      // Latitude of the surface point below, written through the inverse
      // flattening 1/f: tan(phi) = z / (rho (1 - f)^2).
      phi = std::atan((1.0 / f) * (1.0 / f) * z / (rho * (1.0 - 1.0 / f) * (1.0 - 1.0 / f)));
      double s = std::sin(phi);
      double c = std::cos(phi);
      double n = a / std::sqrt(1.0 - e2 * s * s);
      // Start height: distance to the foot point (N c, (1 - e^2) N s),
      // negative when the point lies nearer the centre than the foot point.
      const double foot_rho = n * c;
      const double foot_z = (1.0 - e2) * n * s;
      const double dr = rho - foot_rho;
      const double dz = z - foot_z;
      height = std::sqrt(dr * dr + dz * dz);
      if (r < std::sqrt(foot_rho * foot_rho + foot_z * foot_z)) {
        height = -height;
      }
      double big_f = (n + height) * c - rho;
      double big_e = ((1.0 - e2) * n + height) * s - z;

      const double tol = kRelativeTolerance * a;
      int corrections_left = kMaxCorrections;
      // A NaN residual fails both comparisons and ends the loop: the
      // latitude bounds test below rejects the NaN it leaves.
      while (std::fabs(big_f) > tol || std::fabs(big_e) > tol) {
        if (corrections_left == 0) {
          write_diagnostic("ERROR: xyz2gd - Does not converge on latitude and height\n");
          // Ends the process here, or, on a thread that defers its ends,
          // gives up this position: the owner of the thread's sink ends the
          // process at this epoch.
          end_process_or_defer(kExitFailure);
          return 1;
        }
        --corrections_left;
        const double g0 = n * (n / a) * (n / a) * e2 * s * c;  // dN/dphi
        const double big_h = c * g0 - (n + height) * s;        // dF/dphi
        const double big_g = ((1.0 - e2) * n + height) * c + (1.0 - e2) * g0 * s;  // dE/dphi
        const double big_i = s * big_h - c * big_g;  // Jacobian determinant (dF/dh = c, dE/dh = s)
        phi += (c * big_e - s * big_f) / big_i;
        height += (big_f * big_g - big_e * big_h) / big_i;
        s = std::sin(phi);
        c = std::cos(phi);
        n = a / std::sqrt(1.0 - e2 * s * s);
        big_f = (n + height) * c - rho;
        big_e = ((1.0 - e2) * n + height) * s - z;
      }
    }
    lat_deg = phi / kRadiansPerDegree;
    lon_deg = lambda / kRadiansPerDegree;
  }

  *lat = lat_deg;
  *lon = lon_deg;
  *h = height;
  if (!(lat_deg >= -kPoleLatitude && lat_deg <= kPoleLatitude)) {  // a NaN latitude fails too
    write_diagnostic("ERROR: xyz2gd - Error with bounds of latitude\n");
    return 1;
  }
  // A coordinate beyond about 1.3e154 overflows x*x: rho and r become
  // infinite, and the latitude can come out finite (and wrong) beside an
  // infinite or NaN height. Infinite or NaN inputs end the same way.
  if (!std::isfinite(height)) {
    write_diagnostic("ERROR: xyz2gd - Error with bounds of height\n");
    return 1;
  }
  if (*lon > kHalfTurn) {
    *lon -= kFullTurn;  // (-180, 180]: exactly 180 on the negative x axis stays
  }
  return 0;
}
