// The Earth's rotation as a constant rate about the Earth-fixed Z axis: what
// turns an Earth-fixed velocity into the velocity of the same motion seen
// from a non-rotating frame whose axes momentarily coincide with it.
#pragma once

// The Earth's nominal mean angular velocity, rad/s (IERS Conventions 2010,
// table 1.1; GRS80 and WGS 84 take the same value). The true rate varies by
// parts in 1e8 with the length of day: 1e-11 of an orbital speed, some
// 5e-6 m/s of an inertial velocity.
inline constexpr double kEarthRotationRadPerS = 7.292115e-5;

// The inertial-sense velocity of a point at the Earth-fixed position `r` (m)
// moving with the Earth-fixed velocity `v` (m/s), on the Earth-fixed axes:
// v + omega x r, omega = (0, 0, kEarthRotationRadPerS), into `inertial`
// (which may be `v`). At a low orbit the added term is some 500 m/s, turning
// the velocity by up to 4 degrees (most over the equator).
inline void inertial_velocity(const double r[3], const double v[3], double inertial[3]) {
  const double vx = v[0] - kEarthRotationRadPerS * r[1];
  const double vy = v[1] + kEarthRotationRadPerS * r[0];
  inertial[0] = vx;
  inertial[1] = vy;
  inertial[2] = v[2];
}
