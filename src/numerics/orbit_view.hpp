// The orbit samples as the interpolation reads them: one read-only view of
// the four arrays of an orbit table.
#pragma once

#include <cstdint>

// n samples of an orbit, not owned: the arrays must outlive the view and
// hold n values each.
//   t        epochs, GPS seconds since 2000-01-01 12:00:00, strictly increasing
//            within a segment, not decreasing from one segment to the next
//            (two segments may share the epoch of their boundary);
//   x, y, z  Earth-fixed position, metres.
// The orbit is one segment unless segment_starts says otherwise: it holds
// `segments` indices, increasing, each in 1 ... n-1, the first sample of
// every segment after the first. No interpolation reaches across the
// boundary before such a sample (a manoeuvre, a change of frame).
struct OrbitView {
  const double* t = nullptr;
  const double* x = nullptr;
  const double* y = nullptr;
  const double* z = nullptr;
  std::int32_t n = 0;
  const std::int32_t* segment_starts = nullptr;
  std::int32_t segments = 0;
};

// Whether one of the view's segment starts s lies in lo < s <= hi: whether
// the samples lo ... hi belong to more than one segment.
bool crosses_segment_boundary(const OrbitView& orbit, std::int32_t lo, std::int32_t hi);
