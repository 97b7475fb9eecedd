// The orbit's local frame at one epoch: radial, along-track, cross-track.
#pragma once

// A position difference split along the orbit's frame, and the speed along
// the track that the time-tag fit needs.
struct FrameComponents {
  double radial = 0.0;       // m, along the position vector (up)
  double along_track = 0.0;  // m, completing the right-handed frame: cross x radial, near the velocity
  double cross_track = 0.0;  // m, along position x velocity (the orbit's normal)
  double along_speed = 0.0;  // m/s, the velocity's along-track component (the velocity's
                             // radial part is excluded: it is zero on a circular orbit)
};

// The unit vectors of the frame of one orbit state (orbit_frame), made once
// for every vector split along it at that epoch.
struct OrbitFrame {
  double radial[3];  // u_r
  double along[3];   // u_a
  double cross[3];   // u_c
  bool exists;       // false when r is zero or parallel to v; the vectors are then unspecified
};

// The frame of the orbit state with position `r` (m) and velocity `v` (m/s),
// as split_in_orbit_frame describes it.
OrbitFrame orbit_frame(const double r[3], const double v[3]);

// Splits `d` along `frame`, and `v` (m/s) along its track, as
// split_in_orbit_frame does; all NaN when the frame does not exist.
FrameComponents split_in_frame(const OrbitFrame& frame, const double d[3], const double v[3]);

// Splits the difference `d` (m) into the frame of the orbit state with
// position `r` (m) and velocity `v` (m/s), both Earth-fixed at one epoch:
// unit vectors u_r = r / |r|, u_c = (r x v) / |r x v|, u_a = u_c x u_r, and
// the components d . u_r, d . u_a, d . u_c. The frame is right-handed and
// orthonormal to rounding (a few 1e-16). Returns the components, all NaN
// when r is zero or parallel to v (no frame exists).
FrameComponents split_in_orbit_frame(const double d[3], const double r[3], const double v[3]);
