// The orbit samples as the interpolation reads them: one read-only view of
// the four arrays of an orbit table.
#pragma once

#include <cstdint>

// n samples of an orbit, not owned: the arrays must outlive the view and
// hold n values each.
//   t        epochs, GPS seconds since 2000-01-01 12:00:00, strictly increasing;
//   x, y, z  Earth-fixed position, metres.
struct OrbitView {
  const double* t = nullptr;
  const double* x = nullptr;
  const double* y = nullptr;
  const double* z = nullptr;
  std::int32_t n = 0;
};
