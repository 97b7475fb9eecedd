#include "j2_trajectory.hpp"

#include <cmath>
#include <cstddef>

#include <boost/numeric/odeint.hpp>

#include "angles.hpp"
#include "earth/earth_rotation.hpp"

namespace samplegen {
namespace {

namespace odeint = boost::numeric::odeint;

// Inertial state: position (m) then velocity (m/s).
using State = std::array<double, 6>;

// Geocentric gravitational constant, m^3/s^2 (WGS 84 / IERS value).
constexpr double kEarthGm = 3.986004418e14;
// Unnormalised second zonal harmonic of the geopotential, dimensionless (EGM96).
constexpr double kEarthJ2 = 1.08262668355e-3;
// Reference radius of kEarthJ2, metres (the WGS 84 equatorial radius).
constexpr double kEarthRadius = 6378137.0;
// Angle of the Earth-fixed x axis from the inertial x axis at 2000-01-01
// 12:00:00, rad (the mean sidereal time at J2000.0).
constexpr double kSiderealAngleAtJ2000 = 280.46061837 * kDegree;

// Osculating elements of the orbit at its reference epoch.
constexpr double kAltitude = 1300.0e3;                          // m above kEarthRadius
constexpr double kSemiMajorAxis = kEarthRadius + kAltitude;     // m
constexpr double kEccentricity = 0.0008;                        // dimensionless
constexpr double kInclination = 66.0 * kDegree;                 // rad
constexpr double kAscendingNode = 40.0 * kDegree;               // rad, inertial right ascension
constexpr double kArgumentOfPerigee = 90.0 * kDegree;           // rad
constexpr double kTrueAnomaly = 0.0;                            // rad

// Integrator: Dormand-Prince 5(4) with its continuous extension, error per step
// held below kAbsTolerance + kRelTolerance * |state| in every component (m, m/s).
// Measured over a day: the dense output at 20 Hz epochs and an 8-point Lagrange
// interpolation of its 10 s samples agree to 8e-8 m (what the sample data need:
// both files come from this one trajectory); the trajectory itself departs from
// a 7(8) Runge-Kutta-Fehlberg integration at relative tolerance 1e-15 by 2e-5 m.
constexpr double kAbsTolerance = 1e-10;
constexpr double kRelTolerance = 1e-14;
// First trial step, s; the controller adapts it at once.
constexpr double kFirstStep = 1.0;

// Accelerations of the two-body plus J2 field in the inertial frame.
struct J2Dynamics {
  void operator()(const State& s, State& dsdt, double /*t*/) const {
    const double x = s[0], y = s[1], z = s[2];
    const double r2 = x * x + y * y + z * z;
    const double r = std::sqrt(r2);
    const double gm_over_r3 = kEarthGm / (r2 * r);
    const double j2_factor = 1.5 * kEarthJ2 * kEarthRadius * kEarthRadius / r2;
    const double z2_over_r2 = z * z / r2;
    // Gradient of -GM/r * (1 - J2 (R/r)^2 P2(z/r)): the equatorial and the polar
    // components differ only in the constant of the (1 - 5 z^2/r^2) bracket.
    const double equatorial = gm_over_r3 * (1.0 + j2_factor * (1.0 - 5.0 * z2_over_r2));
    const double polar = gm_over_r3 * (1.0 + j2_factor * (3.0 - 5.0 * z2_over_r2));
    dsdt = {s[3], s[4], s[5], -equatorial * x, -equatorial * y, -polar * z};
  }
};

// Inertial state at the reference epoch from the osculating elements above
// (perifocal position and velocity of the two-body orbit, turned by the
// argument of perigee, the inclination and the ascending node).
State initial_state() {
  const double p = kSemiMajorAxis * (1.0 - kEccentricity * kEccentricity);  // semi-latus rectum, m
  const double r = p / (1.0 + kEccentricity * std::cos(kTrueAnomaly));
  const double speed_scale = std::sqrt(kEarthGm / p);
  const double pf_pos[2] = {r * std::cos(kTrueAnomaly), r * std::sin(kTrueAnomaly)};
  const double pf_vel[2] = {-speed_scale * std::sin(kTrueAnomaly),
                            speed_scale * (kEccentricity + std::cos(kTrueAnomaly))};
  const double co = std::cos(kAscendingNode), so = std::sin(kAscendingNode);
  const double cw = std::cos(kArgumentOfPerigee), sw = std::sin(kArgumentOfPerigee);
  const double ci = std::cos(kInclination), si = std::sin(kInclination);
  // Columns of the perifocal-to-inertial rotation R3(-node) R1(-incl) R3(-perigee).
  const double px[3] = {co * cw - so * sw * ci, so * cw + co * sw * ci, sw * si};
  const double qx[3] = {-co * sw - so * cw * ci, -so * sw + co * cw * ci, cw * si};
  State s{};
  for (std::size_t k = 0; k < 3; ++k) {
    s[k] = px[k] * pf_pos[0] + qx[k] * pf_pos[1];
    s[k + 3] = px[k] * pf_vel[0] + qx[k] * pf_vel[1];
  }
  return s;
}

// Inertial position at `tau` turned into the Earth-fixed frame.
Position to_earth_fixed(const State& s, double tau, double sidereal_angle_at_ref) {
  const double theta = sidereal_angle_at_ref + kEarthRotationRadPerS * tau;
  const double c = std::cos(theta), sn = std::sin(theta);
  return {c * s[0] + sn * s[1], -sn * s[0] + c * s[1], s[2]};
}

// Hands `put` (i, the inertial state at tau[i]) for the epochs tau[i] with
// i = first, first + direction, ... (count of them, all on the side
// `direction` of the reference epoch: +1 forward, -1 backward), integrating
// from the reference epoch.
template <class Put>
void walk(std::span<const double> tau, std::size_t first, std::size_t count, int direction, Put put) {
  auto stepper = odeint::make_dense_output(kAbsTolerance, kRelTolerance, odeint::runge_kutta_dopri5<State>());
  stepper.initialize(initial_state(), 0.0, direction * kFirstStep);
  const J2Dynamics dynamics;
  State s{};
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = direction > 0 ? first + k : first - k;
    // Whole steps only, whatever epochs are asked for: the step sequence is
    // the same in every call.
    while (direction * (tau[i] - stepper.current_time()) > 0.0) stepper.do_step(dynamics);
    if (tau[i] == stepper.current_time()) {
      s = stepper.current_state();
    } else {
      stepper.calc_state(tau[i], s);
    }
    put(i, s);
  }
}

// The angle of the Earth-fixed frame at the reference epoch
// `reference_gps`. The turns since 2000 are taken off once here, so that
// the angle at each epoch, this + rate * tau with tau below a few days,
// keeps full precision. The rounding of rate * reference_gps turns every
// epoch alike: a constant rotation, not noise.
double sidereal_angle_at(double reference_gps) {
  return std::fmod(kSiderealAngleAtJ2000 + std::fmod(kEarthRotationRadPerS * reference_gps, kTurn), kTurn);
}

// Calls walk for every epoch of `tau`: backwards for those before the
// reference epoch, forwards for the others.
template <class Put>
void walk_all(std::span<const double> tau, Put put) {
  std::size_t n_before = 0;  // epochs before the reference epoch, reached backwards
  while (n_before < tau.size() && tau[n_before] < 0.0) ++n_before;
  if (n_before > 0) walk(tau, n_before - 1, n_before, -1, put);
  walk(tau, n_before, tau.size() - n_before, 1, put);
}

}  // namespace

std::vector<Position> earth_fixed_positions(std::span<const double> tau, double reference_gps) {
  const double sidereal_angle_at_ref = sidereal_angle_at(reference_gps);
  std::vector<Position> out(tau.size());
  walk_all(tau, [&](std::size_t i, const State& s) { out[i] = to_earth_fixed(s, tau[i], sidereal_angle_at_ref); });
  return out;
}

std::vector<InertialState> inertial_states(std::span<const double> tau) {
  std::vector<InertialState> out(tau.size());
  walk_all(tau, [&](std::size_t i, const State& s) {
    out[i] = {Position{s[0], s[1], s[2]}, Position{s[3], s[4], s[5]}};
  });
  return out;
}

Position earth_fixed_from_inertial(const Position& p, double tau, double reference_gps) {
  return to_earth_fixed(State{p[0], p[1], p[2], 0.0, 0.0, 0.0}, tau, sidereal_angle_at(reference_gps));
}

}  // namespace samplegen
