// The step between the orbit table's scale, GPS seconds since 2000-01-01
// 12:00:00, and the products' scale, TAI seconds since 2000-01-01 00:00:00,
// in floating seconds, each way.
#pragma once

#include "time/time_constants.hpp"

// The TAI epoch (s since 2000-01-01 00:00:00) of the GPS epoch `gps` (s since
// 2000-01-01 12:00:00): (gps + 43200) + 19, in this order, the steps of
// gps_from_tai undone in the reverse order.
inline double tai_from_gps(double gps) { return gps + kOrbitOriginAfter2000Seconds + kTaiMinusGpsSeconds; }

// The GPS epoch (s since 2000-01-01 12:00:00) of the TAI epoch `tai` (s since
// 2000-01-01 00:00:00): (tai - 19) - 43200, in this order, the operations by
// which the comparison finds each product epoch in the orbit table.
inline double gps_from_tai(double tai) { return tai - kTaiMinusGpsSeconds - kOrbitOriginAfter2000Seconds; }
