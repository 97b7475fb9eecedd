// Writing an orbit as a pos_vek text file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "j2_trajectory.hpp"
#include "orbit/orbit_table.hpp"

namespace samplegen {

// Writes one line per record to `path` (replacing the file):
//   "YYYY-MM-DD HH:MM:SS.ffffff <whole GPS seconds> <fraction> <X> <Y> <Z>"
// with the epoch `gps_seconds[i]` (GPS seconds since 2000-01-01 12:00:00, so
// the fraction is 0) and the Earth-fixed position `positions[i]` (m) written in
// kilometres with 9 decimals: 1 micrometre, far below what an interpolation of
// the file is checked against. Returns true on success; false, after a message
// on standard error, when the file cannot be written (it may then be partial).
bool write_posvek(const std::string& path, std::span<const std::int32_t> gps_seconds,
                  std::span<const Position> positions);

// Writes the records of `orbit` to `path` in the same form: the epoch
// orbit.t[i] (GPS s) as its whole seconds and their fraction (9 decimals; the
// calendar text to the microsecond), the position in km with 9 decimals.
// Returns as write_posvek above.
bool write_posvek(const std::string& path, const OrbitTable& orbit);

}  // namespace samplegen
