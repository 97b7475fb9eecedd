// UTC dates of TAI epochs, for the decoders of calendar dates: the count of
// UTC seconds since 2000-01-01 00:00:00 UTC in days of 86400 seconds (the CF
// "standard" calendar, which has no leap seconds), from TAI seconds since
// 2000-01-01 00:00:00 TAI (a product's time_tai).
#pragma once

#include <cstdint>
#include <vector>

#include "time/leap_seconds.hpp"

class UtcFromTai {
 public:
  // The steps of `table` as TAI instants; the table is not kept.
  explicit UtcFromTai(const LeapSecondTable& table);

  // UTC = TAI - (TAI - UTC at that instant): `tai` (TAI seconds since
  // 2000-01-01 00:00:00 TAI) as UTC seconds since 2000-01-01 00:00:00 UTC.
  // Returns false, `utc` untouched, where no such count names the instant:
  // within an inserted leap second (the 61st second of a minute, 23:59:60,
  // which a count of 86400-second days cannot tell from the next day's first
  // second), before the table's first step (1972-01-01), at or after its
  // expiry, or for a `tai` that is not finite.
  bool convert(double tai, double* utc) const;

 private:
  struct Span {
    double tai_from;      // TAI s since 2000: the step's instant, from which ...
    double tai_minus_utc;  // ... this offset holds, s
    double unnamed_from;   // TAI s since 2000: from here to tai_from, the inserted leap seconds before the step
  };
  std::vector<Span> spans_;  // increasing tai_from
  double tai_expiry_ = 0.0;  // TAI s since 2000 at the table's expiry
};
