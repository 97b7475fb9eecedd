#include "numerics/orbit_view.hpp"

#include <algorithm>

bool crosses_segment_boundary(const OrbitView& orbit, std::int32_t lo, std::int32_t hi) {
  if (orbit.segments == 0) return false;
  // The first start after lo: the samples cross a boundary when it is no later than hi.
  const std::int32_t* end = orbit.segment_starts + orbit.segments;
  const std::int32_t* next = std::upper_bound(orbit.segment_starts, end, lo);
  return next != end && *next <= hi;
}
