#include "ssha_signal.hpp"

#include <cmath>

#include "angles.hpp"

namespace samplegen {
namespace {

// A wave fixed to the Earth: amplitude * sin(lat_cycles * lat + lon_cycles * lon + phase),
// with whole cycles per turn in longitude so that it is continuous across 0/360.
struct Wave {
  double amplitude;  // m
  double lat_cycles; // cycles per turn of latitude
  double lon_cycles; // cycles per turn of longitude
  double phase;      // rad
};
constexpr Wave kWaves[] = {
    {0.15, 3.0, 2.0, 0.3},
    {0.08, 7.0, 11.0, 1.7},
    {0.03, 23.0, 31.0, 4.1},
};
// Standard deviation of the measurement noise, m.
constexpr double kNoiseSigma = 0.02;
// Chance that an epoch has no value.
constexpr double kFillChance = 0.002;
// Weight of the lowest bit of a 53-bit uniform draw.
constexpr double kUniformUlp = 0x1.0p-53;
// Bits of a raw draw that a 53-bit uniform drops.
constexpr int kDroppedBits = 11;

}  // namespace

SshaSignal::SshaSignal(std::uint64_t seed) : engine_(seed) {}

double SshaSignal::uniform() { return static_cast<double>(engine_() >> kDroppedBits) * kUniformUlp; }

std::optional<double> SshaSignal::next(double latitude, double longitude) {
  const bool missing = uniform() < kFillChance;
  // Box-Muller; 1 - u lies in (0, 1], so the logarithm is finite.
  const double radius = std::sqrt(-2.0 * std::log(1.0 - uniform()));
  const double noise = kNoiseSigma * radius * std::cos(kTurn * uniform());
  if (missing) return std::nullopt;
  double value = noise;
  for (const Wave& w : kWaves) {
    value += w.amplitude * std::sin((w.lat_cycles * latitude + w.lon_cycles * longitude) * kDegree + w.phase);
  }
  return value;
}

}  // namespace samplegen
