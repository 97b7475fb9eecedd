#include "sample_epochs.hpp"

#include <cmath>

#include "gps_time.hpp"

namespace samplegen {

std::vector<std::int32_t> orbit_offsets(const Options& o) {
  std::vector<std::int32_t> offsets;
  for (std::int32_t t = 0; t <= o.orbit_duration; t += kOrbitStep) {
    if (t >= o.gap_start && t < o.gap_start + o.gap_duration) continue;
    offsets.push_back(t);
  }
  return offsets;
}

std::vector<double> product_epochs_tai(const Options& o) {
  const double first_orbit_tai = tai_from_gps(o.orbit_start);
  const double last_orbit_tai = tai_from_gps(static_cast<double>(o.orbit_start) + o.orbit_duration);
  // Epochs i / rate for i below this count lie below the product duration.
  const auto count = static_cast<std::int64_t>(std::ceil(o.product_duration * o.rate));
  std::vector<double> tai;
  tai.reserve(static_cast<std::size_t>(count + 2 * o.outside));
  for (std::int64_t k = o.outside; k >= 1; --k) tai.push_back(first_orbit_tai - static_cast<double>(k) / o.rate);
  // Each epoch from its index, not by accumulation, so no error builds up.
  for (std::int64_t i = 0; i < count; ++i) {
    tai.push_back(first_orbit_tai + (o.product_start + static_cast<double>(i) / o.rate));
  }
  for (std::int64_t k = 1; k <= o.outside; ++k) tai.push_back(last_orbit_tai + static_cast<double>(k) / o.rate);
  return tai;
}

}  // namespace samplegen
