/*
 * Counts each epoch under its status and feeds a compared one's four components to the statistics
 * of the whole span and of its UTC day. The day comes from the epoch's UTC seconds. The last day's
 * set is remembered across calls, so epochs in time order cost one map lookup per day.
 */
#include "compare/pair_statistics.hpp"

#include <cmath>
#include <cstdio>

#include "time/civil_date.hpp"
#include "time/leap_seconds.hpp"
#include "time/time_constants.hpp"

namespace {

constexpr double kDaySeconds = static_cast<double>(kSecondsPerDay);

}  // namespace

PairStatistics::PairStatistics() : utc_(current_leap_seconds()) {}

std::uint64_t PairStatistics::epochs() const {
  std::uint64_t total = 0;
  for (const std::uint64_t n : counts_) total += n;
  return total;
}

void PairStatistics::add(std::span<const ComparedEpoch> block) {
  for (const ComparedEpoch& e : block) {
    ++counts_[static_cast<std::size_t>(e.status)];
    if (e.status != PairEpochStatus::kCompared) continue;
    const double values[kPairComponents] = {e.radial, e.along_track, e.cross_track, e.norm};
    double utc = e.tai;
    // Within an inserted leap second no count of UTC seconds names the
    // instant: it belongs to the day it ends.
    if (!utc_.convert(e.tai, &utc) && !utc_.convert(e.tai - 1.0, &utc)) utc = e.tai;
    // Floor rather than truncation keeps epochs before 2000 in their own day: -1 s gives day -1,
    // not 0.
    const auto day = static_cast<std::int64_t>(std::floor(utc / kDaySeconds));
    if (day != last_day_ || last_set_ == nullptr) {
      const CivilDate date = civil_from_days(day + kDays1970To2000);
      char text[32];
      std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(date.year), date.month, date.day);
      // Inserting into a std::map leaves its other elements in place, so this pointer outlasts
      // later days.
      last_set_ = &days_[text];
      last_day_ = day;
    }
    for (int c = 0; c < kPairComponents; ++c) {
      whole_[c].add(values[c], e.tai);
      (*last_set_)[c].add(values[c], e.tai);
    }
  }
}
