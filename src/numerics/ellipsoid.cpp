#include "numerics/ellipsoid.hpp"

#include <cmath>

bool valid_ellipsoid(const Ellipsoid& e) {
  const double a = e.semi_major_axis;
  const double f = e.flattening;
  return std::isfinite(a) && a > 0.0 && std::isfinite(f) && f >= 0.0 && f < 1.0;
}
