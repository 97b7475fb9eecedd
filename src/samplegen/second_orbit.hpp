// A second orbit of the synthetic trajectory with orbit errors of known
// size, for trying and validating the comparison of two orbits.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "j2_trajectory.hpp"

namespace samplegen {

// The errors of the second orbit, as the other orbit minus the trajectory.
struct SecondOrbitErrors {
  std::array<double, 3> translation_mm{};  // mm along the Earth-fixed X, Y, Z
  double radial_bias_mm = 0.0;             // mm along the position: the second orbit higher
  double once_per_rev_mm = 0.0;            // A, mm: a radial term A cos(u - phase), u the argument of latitude
  double once_per_rev_phase_deg = 0.0;     // phase, deg
  double ahead_us = 0.0;                   // microseconds: the position at t is the trajectory's at t + this
  double scale_ppb = 0.0;                  // the Earth-fixed position times 1 + this * 1e-9
  double noise_mm = 0.0;                   // standard deviation of a random error in each of radial,
                                           // along-track and cross-track, mm
  double noise_seconds = 0.0;              // its correlation time, s: an AR(1) series, correlation
                                           // exp(-step / this) between records; 0: independent
};

// The Earth-fixed positions (m) of the second orbit at the epochs `tau` (s
// after the reference epoch `reference_gps`, GPS seconds since 2000-01-01
// 12:00:00, ascending), with the errors `e`, the noise drawn from `seed`.
// In this order: the trajectory's inertial state at tau + ahead; the radial
// terms (bias and once per revolution) and the noise along the inertial
// frame of that state (radial along the position, cross-track along the
// angular momentum r x v, along-track completing the triad), the argument of
// latitude u measured from the ascending node in the inertial orbit plane;
// turned Earth-fixed as earth_fixed_positions turns the trajectory; scaled;
// translated. The same arguments always give the same positions.
std::vector<Position> second_orbit_positions(std::span<const double> tau, double reference_gps,
                                             const SecondOrbitErrors& e, std::uint64_t seed);

}  // namespace samplegen
