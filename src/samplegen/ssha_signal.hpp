// A plausible sea surface height anomaly along the ground track.
#pragma once

#include <cstdint>
#include <optional>
#include <random>

namespace samplegen {

// Sea surface height anomaly as an altimeter would see it: a few waves fixed
// to the Earth (decimetres, basin scale down to a few hundred kilometres),
// centimetre-level measurement noise, and now and then a missing value.
// Deterministic: a given seed and sequence of positions give the same values
// on every run.
class SshaSignal {
 public:
  explicit SshaSignal(std::uint64_t seed);

  // The next epoch's ssha, m, at geodetic `latitude` and `longitude` (degrees);
  // empty when the epoch has no value. Each call draws the next random numbers.
  std::optional<double> next(double latitude, double longitude);

 private:
  // Uniformly distributed in [0, 1), from the engine's raw bits (the standard
  // distributions differ between library implementations).
  double uniform();

  std::mt19937_64 engine_;
};

}  // namespace samplegen
