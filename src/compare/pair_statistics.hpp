// The figures of one compared pair: what became of each reference epoch, and
// the statistics of each component of the differences, over the whole span
// and per UTC day.
#pragma once

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "report/pair_differences.hpp"
#include "report/run_summary.hpp"
#include "time/utc_from_tai.hpp"

// The components of a difference, in the order the report prints them.
enum PairComponent : int { kRadial, kAlongTrack, kCrossTrack, kNorm, kPairComponents };

// Count, mean, RMS, minimum and maximum of one component (m).
class ComponentStatistics {
 public:
  // Adds the difference `d` (m) of the epoch `tai` (TAI s).
  void add(double d, double tai) {
    running_.add(d, tai);
    sum_squares_ += d * d;
  }
  // The number of differences added; exact up to 2^53.
  double count() const { return running_.count(); }
  // The root of the mean square, m: sqrt(sum d^2 / N), summed in the
  // reference's order; 0 when nothing was added.
  double rms() const { return running_.count() > 0.0 ? std::sqrt(sum_squares_ / running_.count()) : 0.0; }
  // Mean (Welford's method), minimum, maximum (m), meaningful when count() > 0.
  const DifferenceStatistics& running() const { return running_; }

 private:
  DifferenceStatistics running_;
  double sum_squares_ = 0.0;  // m^2
};

// The four components' statistics.
using ComponentSet = std::array<ComponentStatistics, kPairComponents>;

// The figures of a pair, added block by block in the reference's order.
class PairStatistics {
 public:
  // Empty; the UTC days through the leap-second table in use (current_leap_seconds).
  PairStatistics();

  // Adds every epoch of `block`: the status counts, and for the compared
  // ones their components to the span's and their UTC day's statistics.
  void add(std::span<const ComparedEpoch> block);

  // Reference epochs with each status (index: the status's value).
  const std::array<std::uint64_t, kPairEpochStatuses>& counts() const { return counts_; }
  std::uint64_t epochs() const;  // reference epochs added, compared or not
  const ComponentSet& whole() const { return whole_; }
  // By UTC day: the day's date "YYYY-MM-DD" of each compared epoch, through
  // the leap-second table (an epoch within an inserted leap second counts
  // in the day it ends; one outside the table's span in the day of its TAI
  // date), in date order.
  const std::map<std::string, ComponentSet>& days() const { return days_; }

 private:
  UtcFromTai utc_;
  std::array<std::uint64_t, kPairEpochStatuses> counts_{};
  ComponentSet whole_;
  std::map<std::string, ComponentSet> days_;
  std::int64_t last_day_ = INT64_MIN;  // the day number of the last epoch added, and its set
  ComponentSet* last_set_ = nullptr;
};
