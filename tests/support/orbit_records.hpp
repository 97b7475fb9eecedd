// The records an orbit reader stored, as plain values that compare as a
// whole: what the reader tests and the orbit fuzz targets keep of a
// successful read, apart from the table the reader may refill.
#pragma once

#include <cstdint>
#include <vector>

#include "orbit/orbit_table.hpp"

namespace quelmar_test {

// The columns of an orbit table: epochs (GPS s since 2000-01-01 12:00:00)
// and Earth-fixed positions (m), in file order, and where its segments
// after the first begin.
struct OrbitRecords {
  std::vector<double> t, x, y, z;
  std::vector<std::int32_t> segment_starts = {};
  bool operator==(const OrbitRecords&) const = default;
};

inline OrbitRecords records_of(const OrbitTable& orbit) {
  return {orbit.t, orbit.x, orbit.y, orbit.z, orbit.segment_starts};
}

}  // namespace quelmar_test
