// The Earth's rotation as a constant rate about the Earth-fixed z axis: the
// inertial sense of an Earth-fixed velocity.
#pragma once

// The Earth's nominal mean angular velocity, rad/s (IERS Conventions 2010,
// table 1.1; the rate of GRS 80 and WGS 84). Its variation with the length
// of day, some 1e-8 relative, moves an inertial velocity by some 5e-6 m/s.
inline constexpr double kEarthRotationRate = 7.292115e-5;

// The velocity `v` (m/s) of the Earth-fixed position `r` (m) in the inertial
// sense, expressed on the Earth-fixed axes: v + w x r, w = (0, 0,
// kEarthRotationRate), into `inertial` (which may be `v`).
inline void inertial_velocity(const double r[3], const double v[3], double inertial[3]) {
  const double vx = v[0] - kEarthRotationRate * r[1];
  const double vy = v[1] + kEarthRotationRate * r[0];
  inertial[0] = vx;
  inertial[1] = vy;
  inertial[2] = v[2];
}
