// From trajectory positions to the packed values of an altimetry product.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "j2_trajectory.hpp"
#include "packed_product.hpp"

namespace samplegen {

// The product for the epochs `time_tai` (TAI seconds since 2000-01-01 00:00:00)
// whose Earth-fixed satellite positions (m) are `positions`, one per epoch:
// WGS 84 geodetic latitude, longitude (in [0, 360)) and height plus
// `altitude_bias` (m), each rounded to the nearest packed integer of
// `packing`, and an ssha signal drawn with `seed` (see SshaSignal). The geodetic conversion is
// GeographicLib's Geocentric::Reverse, accurate to a few nanometres.
// Returns empty, after a message on standard error naming the epoch, when a
// height with its bias lies outside the range that the altitude packing holds.
// With `signed_longitudes` the longitudes lie in [-180, 180) instead; the
// ssha signal is the same either way.
std::optional<PackedProduct> pack_product(std::vector<double> time_tai, std::span<const Position> positions,
                                          double altitude_bias, std::uint64_t seed, bool signed_longitudes = false,
                                          const Packing& packing = kSamplePacking);

}  // namespace samplegen
