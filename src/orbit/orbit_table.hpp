// The orbit table: the samples of one pos_vek orbit file, in file order.
//
// Four arrays of kOrbitCapacity doubles each, owned by the driver in static
// storage and passed around as plain arrays plus a record count:
//   torb  epochs, GPS seconds since 2000-01-01 12:00:00, strictly increasing;
//   Xorb, Yorb, Zorb  Earth-fixed position, metres.
#pragma once

#include <cstdint>

// Largest number of records an orbit file may hold (a day at 3 s spacing fits).
inline constexpr std::int32_t kOrbitCapacity = 30000;
