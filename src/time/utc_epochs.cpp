#include "time/utc_epochs.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "time/time_constants.hpp"

namespace {

// Epochs beyond this many seconds from 2000 are far outside any table, and
// their whole seconds would not fit the table's 64-bit count.
constexpr double kFarOutside = 1e15;  // s, some 30 million years

}  // namespace

bool UtcToTai::offset_at(double utc, std::int32_t* offset, std::string* fault) {
  if (utc >= from_ && utc < to_) {
    *offset = offset_;
    return true;
  }
  if (!(std::fabs(utc) < kFarOutside)) {
    *fault = "UTC epoch that is no time";
    return false;
  }
  const std::int64_t ntp = static_cast<std::int64_t>(std::floor(utc)) + kNtpAt2000;
  if (ntp >= table_.expires_ntp) {
    *fault = leap_table_range_fault(table_, false);
    return false;
  }
  // The first step after the epoch; the one before it holds.
  const auto& steps = table_.steps;
  const auto after = std::upper_bound(steps.begin(), steps.end(), ntp,
                                      [](std::int64_t t, const LeapSecondTable::Step& s) { return t < s.ntp; });
  if (after == steps.begin()) {
    *fault = leap_table_range_fault(table_, true);
    return false;
  }
  const std::int64_t until = after == steps.end() ? table_.expires_ntp : std::min(after->ntp, table_.expires_ntp);
  offset_ = std::prev(after)->tai_minus_utc;
  from_ = static_cast<double>(std::prev(after)->ntp - kNtpAt2000);  // whole seconds well below 2^53: exact
  to_ = static_cast<double>(until - kNtpAt2000);
  *offset = offset_;
  return true;
}

std::size_t UtcToTai::convert(double epochs[], std::size_t count, std::optional<double> fill, std::string* fault) {
  for (std::size_t k = 0; k < count; ++k) {
    if (fill && epochs[k] == *fill) continue;
    std::int32_t offset = 0;
    if (!offset_at(epochs[k], &offset, fault)) return k;
    epochs[k] = epochs[k] + static_cast<double>(offset);
  }
  return count;
}
