// The radial, along-track, cross-track frame of an orbit state, and the
// split of a difference vector along it.
#include "report/orbit_frame.hpp"

#include <cmath>
#include <limits>

namespace {

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross(double out[3], const double a[3], const double b[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// Scales `v` to unit length; false when its length is zero or not finite.
bool normalise(double v[3]) {
  const double length = std::sqrt(dot(v, v));
  if (!(length > 0.0) || !std::isfinite(length)) return false;
  for (int c = 0; c < 3; ++c) v[c] /= length;
  return true;
}

}  // namespace

OrbitFrame orbit_frame(const double r[3], const double v[3]) {
  OrbitFrame f{{r[0], r[1], r[2]}, {}, {}, false};
  cross(f.cross, r, v);
  if (!normalise(f.radial) || !normalise(f.cross)) return f;
  // Unit normal x unit radial: unit length to rounding, since the two are
  // perpendicular (r x v is perpendicular to r exactly, up to rounding).
  cross(f.along, f.cross, f.radial);
  f.exists = true;
  return f;
}

FrameComponents split_in_frame(const OrbitFrame& frame, const double d[3], const double v[3]) {
  if (!frame.exists) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    return {kNaN, kNaN, kNaN, kNaN};
  }
  return {dot(d, frame.radial), dot(d, frame.along), dot(d, frame.cross), dot(v, frame.along)};
}

FrameComponents split_in_orbit_frame(const double d[3], const double r[3], const double v[3]) {
  return split_in_frame(orbit_frame(r, v), d, v);
}
