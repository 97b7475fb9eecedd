// The epochs of the orbit records and of the product, as the options lay them out.
#pragma once

#include <cstdint>
#include <vector>

#include "options.hpp"

namespace samplegen {

// Orbit record epochs, whole seconds after the first orbit epoch, ascending:
// every kOrbitStep from 0 to o.orbit_duration, less those inside the gap.
std::vector<std::int32_t> orbit_offsets(const Options& o);

// Product epochs, TAI seconds since 2000-01-01 00:00:00, ascending: o.outside
// epochs at the product rate before the first orbit epoch, the epochs
// o.product_start + i / o.rate below o.product_start + o.product_duration, and
// o.outside epochs at the product rate after the last orbit epoch.
std::vector<double> product_epochs_tai(const Options& o);

}  // namespace samplegen
