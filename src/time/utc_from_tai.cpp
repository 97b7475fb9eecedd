#include "time/utc_from_tai.hpp"

#include <algorithm>
#include <cmath>

#include "time/time_constants.hpp"

UtcFromTai::UtcFromTai(const LeapSecondTable& table) {
  // NTP seconds at 2000-01-01 00:00:00 UTC, the origin of both counts.
  const std::int64_t origin = kNtpAt2000;
  std::int32_t before = 0;
  for (std::size_t k = 0; k < table.steps.size(); ++k) {
    const LeapSecondTable::Step& step = table.steps[k];
    // The UTC instant of the step, on the TAI scale: its UTC count plus the
    // offset that holds from it on. An offset raised by n seconds leaves the
    // n TAI seconds before that instant without a UTC count: they are the
    // minute's seconds 60 (and on). The first step has nothing before it.
    const double tai_from = static_cast<double>(step.ntp - origin + step.tai_minus_utc);
    const std::int32_t inserted = k == 0 ? 0 : std::max(step.tai_minus_utc - before, 0);
    spans_.push_back({tai_from, static_cast<double>(step.tai_minus_utc), tai_from - inserted});
    before = step.tai_minus_utc;
  }
  tai_expiry_ = static_cast<double>(table.expires_ntp - origin + before);
}

bool UtcFromTai::convert(double tai, double* utc) const {
  if (!std::isfinite(tai) || spans_.empty() || tai < spans_.front().tai_from || tai >= tai_expiry_) return false;
  // The last step at or before the epoch; the next one's leap seconds, if the
  // epoch lies within them, have no UTC count.
  const auto next = std::upper_bound(spans_.begin(), spans_.end(), tai,
                                     [](double t, const Span& s) { return t < s.tai_from; });
  if (next != spans_.end() && tai >= next->unnamed_from) return false;
  *utc = tai - std::prev(next)->tai_minus_utc;
  return true;
}
