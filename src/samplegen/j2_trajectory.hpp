// A low Earth orbit under the Earth's central attraction and its J2 oblateness
// term, integrated numerically and given in an Earth-fixed frame.
//
// The model: equations of motion in an inertial frame with the Earth's centre
// at the origin and z along the rotation axis; the Earth-fixed frame turns
// about z at a constant rate (no precession, nutation or polar motion). The
// orbit starts at its reference epoch from fixed osculating elements (about
// 1300 km above the equator, 66 degrees inclination, near circular). The
// sidereal angle grows uniformly from its value at 2000-01-01 12:00:00.
#pragma once

#include <array>
#include <span>
#include <vector>

namespace samplegen {

// Earth-fixed Cartesian position, metres.
using Position = std::array<double, 3>;

// Earth-fixed positions of the orbit whose reference epoch is `reference_gps`
// (GPS seconds since 2000-01-01 12:00:00) at the epochs `tau`, seconds after
// the reference epoch, in ascending order (any sign: epochs before the
// reference epoch are reached by integrating backwards).
//
// Each call integrates from the reference epoch with the same step sequence
// (steps are never shortened to land on a requested epoch; positions between
// steps come from the integrator's dense output), so two calls give identical
// positions at identical epochs: the orbit file and the product see one and the
// same trajectory. Returns one position per epoch, in the order of `tau`.
std::vector<Position> earth_fixed_positions(std::span<const double> tau, double reference_gps);

// The inertial state of the same trajectory: position (m) and velocity
// (m/s) on the inertial axes (z the rotation axis).
struct InertialState {
  Position position;
  Position velocity;
};

// The inertial states at the epochs `tau` (as earth_fixed_positions takes
// them: the same integration, so that earth_fixed_from_inertial of a state's
// position gives earth_fixed_positions's position at its epoch).
std::vector<InertialState> inertial_states(std::span<const double> tau);

// The inertial position `p` (m) at `tau` s after the reference epoch
// `reference_gps` on the Earth-fixed axes, as earth_fixed_positions turns it.
Position earth_fixed_from_inertial(const Position& p, double tau, double reference_gps);

}  // namespace samplegen
