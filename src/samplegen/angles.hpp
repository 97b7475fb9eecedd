// Angle units shared by the generator's parts.
#pragma once

#include <numbers>

namespace samplegen {

// Radians per degree.
inline constexpr double kDegree = std::numbers::pi / 180.0;
// One turn, rad.
inline constexpr double kTurn = 2.0 * std::numbers::pi;
// One turn, degrees.
inline constexpr double kTurnDegrees = 360.0;

}  // namespace samplegen
