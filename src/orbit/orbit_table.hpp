// The orbit table: the samples of one orbit file, in file order, as every
// orbit reader fills it and the comparison reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "numerics/orbit_view.hpp"

// Samples of an orbit, sized to what was read. All four arrays hold size()
// values:
//   t        epochs, GPS seconds since 2000-01-01 12:00:00, strictly increasing
//            within a segment and not decreasing across a segment start
//            (TAI seconds since 2000-01-01 00:00:00 by tai_from_gps, time/gps_tai.hpp);
//   x, y, z  Earth-fixed position, metres.
// segment_starts: the index of the first sample of each segment after the
// first, increasing, each in 1 ... size()-1; empty for an orbit of one
// segment (every format but one whose files are cut into segments).
struct OrbitTable {
  std::vector<double> t;
  std::vector<double> x;
  std::vector<double> y;
  std::vector<double> z;
  std::vector<std::int32_t> segment_starts;

  // The number of samples. Readers keep it below 2^31, the interpolation's
  // index range.
  std::int32_t size() const { return static_cast<std::int32_t>(t.size()); }

  // The samples as the interpolation reads them: valid until the table
  // changes.
  OrbitView view() const {
    return {t.data(), x.data(), y.data(), z.data(), size(), segment_starts.data(),
            static_cast<std::int32_t>(segment_starts.size())};
  }

  // Begins a new segment at the next sample appended (nothing when the
  // table is empty: the first segment needs no start).
  void begin_segment() {
    if (!t.empty()) segment_starts.push_back(size());
  }

  // Appends one sample: epoch `epoch` (GPS s), position `px`, `py`, `pz` (m).
  void append(double epoch, double px, double py, double pz) {
    t.push_back(epoch);
    x.push_back(px);
    y.push_back(py);
    z.push_back(pz);
  }

  // Makes room for `n` samples, so that appending up to that many copies
  // nothing: a reader that knows the most its file may hold reserves them.
  // The memory is only address space until the samples are written.
  void reserve(std::size_t n) {
    t.reserve(n);
    x.reserve(n);
    y.reserve(n);
    z.reserve(n);
  }

  // Empties the table, releasing nothing: a reader may refill it.
  void clear() {
    t.clear();
    x.clear();
    y.clear();
    z.clear();
    segment_starts.clear();
  }
};
