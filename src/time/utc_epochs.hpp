// Product epochs in UTC turned into TAI with the leap-second table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "time/leap_seconds.hpp"

// Converts UTC seconds since 2000-01-01 00:00:00 into TAI seconds since
// 2000-01-01 00:00:00: ttai = utc + (TAI - UTC), the offset of the table at
// the UTC second the epoch lies in, added as a double in that one operation.
//
// UTC seconds since 2000 are counted as products count them, 86400 to the
// day, so the inserted second 23:59:60 has no value of its own: an epoch
// from midnight on takes the new offset. Epochs before 1972-01-01, where the
// table begins, and at or after its expiry are not converted: TAI - UTC is
// not known there, and nothing is guessed.
class UtcToTai {
 public:
  explicit UtcToTai(const LeapSecondTable& table) : table_(table) {}

  // TAI - UTC (s) at the UTC epoch `utc` (s since 2000-01-01 00:00:00).
  // Returns false, `offset` untouched and `fault` describing why, for an
  // epoch the table does not cover or that is no finite number.
  bool offset_at(double utc, std::int32_t* offset, std::string* fault);

  // Converts `count` epochs in place. An epoch equal to `fill` is no epoch
  // and stays as it is. Returns `count` when every epoch was converted, or
  // the index of the first that could not be (the epochs before it are
  // converted, the rest untouched), with `fault` describing why.
  std::size_t convert(double epochs[], std::size_t count, std::optional<double> fill, std::string* fault);

  const LeapSecondTable& table() const { return table_; }

 private:
  const LeapSecondTable& table_;
  // The UTC span [from_, to_) (s since 2000) over which offset_ holds: the
  // last one looked up, since most epochs follow the one before.
  double from_ = 0.0;
  double to_ = 0.0;
  std::int32_t offset_ = 0;
};
