// An estimate as the summaries report it.
#pragma once

#include <cstdint>

// One estimate with its standard error, or a mean with its standard
// deviation, and the number of epochs it rests on. A figure that cannot be
// formed (too few epochs) is NaN.
struct Estimate {
  double value = 0.0;
  double spread = 0.0;  // the standard error of an estimate, the standard deviation of a mean
  std::uint64_t epochs = 0;
};
