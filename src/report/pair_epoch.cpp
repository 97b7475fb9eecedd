#include "report/pair_epoch.hpp"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>

#include "earth/earth_rotation.hpp"
#include "report/orbit_frame.hpp"

namespace {

constexpr double kTurn = 2.0 * std::numbers::pi;  // rad
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross(double out[3], const double a[3], const double b[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// cos u and sin u of the argument of latitude of the Earth-fixed state (r,
// v): with the inertial angular momentum h = r x (v + w x r), the node's
// unit vector n = (z x h) / |z x h| = (-h_y, h_x, 0) / |.|, the plane's unit
// vector m = (h x n) / |h| 90 degrees ahead of it, cos u = r.n / |r| and
// sin u = r.m / |r|. False when a length is zero or not finite.
bool latitude_argument(const double r[3], const double v[3], double* cos_u, double* sin_u) {
  double vi[3], h[3];
  inertial_velocity(r, v, vi);
  cross(h, r, vi);
  const double hl = std::sqrt(dot(h, h));
  const double nl = std::hypot(h[0], h[1]);
  const double rl = std::sqrt(dot(r, r));
  if (!(hl > 0.0) || !(nl > 0.0) || !(rl > 0.0) || !std::isfinite(hl * nl * rl)) return false;
  const double n[3] = {-h[1] / nl, h[0] / nl, 0.0};
  double m[3];
  cross(m, h, n);
  *cos_u = dot(r, n) / rl;
  *sin_u = dot(r, m) / (hl * rl);
  return true;
}

}  // namespace

double argument_of_latitude(const double r[3], const double v[3]) {
  double c = 0.0, s = 0.0;
  if (!latitude_argument(r, v, &c, &s)) return kNaN;
  const double u = std::atan2(s, c);
  return u < 0.0 ? u + kTurn : u;
}

PairTerms pair_terms(const PairEpoch& e, SignatureFrame frame_kind) {
  double frame_velocity[3] = {e.velocity[0], e.velocity[1], e.velocity[2]};
  if (frame_kind == SignatureFrame::kInertial) inertial_velocity(e.position, e.velocity, frame_velocity);
  return pair_terms(e, orbit_frame(e.position, frame_velocity));
}

PairTerms pair_terms(const PairEpoch& e, const OrbitFrame& frame) {
  PairTerms t;
  const double* r = e.position;
  const double* v = e.velocity;
  for (const double x : {e.ttai, r[0], r[1], r[2], v[0], v[1], v[2], e.difference[0], e.difference[1],
                         e.difference[2], e.radial, e.along_track, e.cross_track}) {
    if (!std::isfinite(x)) return t;
  }
  if (!latitude_argument(r, v, &t.cos_u, &t.sin_u)) return t;
  if (!frame.exists) return t;
  // The time offset moves the other source by V tau, V the Earth-fixed
  // velocity whatever the frame: its radial and along-track parts.
  t.radial_rate = dot(v, frame.radial);
  t.along_speed = dot(v, frame.along);
  t.ttai = e.ttai;
  t.radial = e.radial;
  t.along_track = e.along_track;
  for (int c = 0; c < 3; ++c) {
    t.position[c] = r[c];
    t.difference[c] = e.difference[c];
  }
  t.usable = true;
  return t;
}
