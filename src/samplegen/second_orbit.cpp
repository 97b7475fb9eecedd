#include "second_orbit.hpp"

#include <cmath>
#include <cstddef>
#include <random>

#include "angles.hpp"

namespace samplegen {
namespace {

constexpr double kMetresPerMillimetre = 1e-3;
constexpr double kSecondsPerMicrosecond = 1e-6;
constexpr double kPerPpb = 1e-9;
// 2^-53: a 53-bit integer to a double in [0, 1).
constexpr double kUnitInterval = 1.0 / 9007199254740992.0;

double dot(const Position& a, const Position& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Position cross(const Position& a, const Position& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Position unit(const Position& a) {
  const double length = std::sqrt(dot(a, a));
  return {a[0] / length, a[1] / length, a[2] / length};
}

// Standard normal numbers from a 64-bit Mersenne Twister (whose output the
// C++ standard fixes) by the Box-Muller transform (Box and Muller, Ann.
// Math. Statist. 29(2):610-611, 1958), written out so that the numbers do
// not depend on the standard library's own normal distribution.
class Normal {
 public:
  explicit Normal(std::uint64_t seed) : engine_(seed) {}
  double operator()() {
    if (have_spare_) {
      have_spare_ = false;
      return spare_;
    }
    const double u1 = 1.0 - static_cast<double>(engine_() >> 11) * kUnitInterval;  // (0, 1]
    const double u2 = static_cast<double>(engine_() >> 11) * kUnitInterval;
    const double radius = std::sqrt(-2.0 * std::log(u1));
    spare_ = radius * std::sin(kTurn * u2);
    have_spare_ = true;
    return radius * std::cos(kTurn * u2);
  }

 private:
  std::mt19937_64 engine_;
  double spare_ = 0.0;
  bool have_spare_ = false;
};

}  // namespace

std::vector<Position> second_orbit_positions(std::span<const double> tau, double reference_gps,
                                             const SecondOrbitErrors& e, std::uint64_t seed) {
  const double ahead = e.ahead_us * kSecondsPerMicrosecond;
  std::vector<double> shifted(tau.begin(), tau.end());
  for (double& t : shifted) t += ahead;
  const std::vector<InertialState> states = inertial_states(shifted);
  Normal normal(seed);
  double noise[3] = {0.0, 0.0, 0.0};  // m, radial, along-track, cross-track
  std::vector<Position> out(tau.size());
  for (std::size_t i = 0; i < tau.size(); ++i) {
    const Position& p = states[i].position;
    const Position radial = unit(p);
    const Position h = cross(p, states[i].velocity);
    const Position normal_axis = unit(h);
    const Position along = cross(normal_axis, radial);
    // The ascending node (z x h) and the direction 90 degrees ahead of it in the plane.
    const Position node = unit(Position{-h[1], h[0], 0.0});
    const Position ahead_of_node = cross(normal_axis, node);
    const double u = std::atan2(dot(p, ahead_of_node), dot(p, node));
    const double lift =
        (e.radial_bias_mm + e.once_per_rev_mm * std::cos(u - e.once_per_rev_phase_deg * kDegree)) * kMetresPerMillimetre;

    const double rho = i > 0 && e.noise_seconds > 0.0 ? std::exp(-(tau[i] - tau[i - 1]) / e.noise_seconds) : 0.0;
    const double innovation = std::sqrt(1.0 - rho * rho) * e.noise_mm * kMetresPerMillimetre;
    for (double& n : noise) n = (i > 0 ? rho * n : 0.0) + innovation * normal();

    Position moved;
    for (std::size_t c = 0; c < 3; ++c) {
      moved[c] = p[c] + (lift + noise[0]) * radial[c] + noise[1] * along[c] + noise[2] * normal_axis[c];
    }
    Position r = earth_fixed_from_inertial(moved, shifted[i], reference_gps);
    for (std::size_t c = 0; c < 3; ++c) r[c] = r[c] * (1.0 + e.scale_ppb * kPerPpb) + e.translation_mm[c] * kMetresPerMillimetre;
    out[i] = r;
  }
  return out;
}

}  // namespace samplegen
