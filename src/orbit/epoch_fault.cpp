#include "orbit/epoch_fault.hpp"

#include <cstdint>
#include <cstdio>

#include "orbit/civil_date.hpp"

namespace {

// NTP seconds at 1970-01-01 00:00:00, for printing a leap-second table's expiry.
constexpr std::int64_t kNtpAt1970 = 2208988800;
constexpr std::int64_t kSecondsPerDay = 86400;

}  // namespace

std::string epoch_conversion_fault(EpochConversion fault, const LeapSecondTable* leaps) {
  switch (fault) {
    case EpochConversion::kOk:
      break;
    case EpochConversion::kSecond60:
      return "Second 60 where no leap second is inserted";
    case EpochConversion::kBeforeLeapTable:
      return "UTC epoch before 1972-01-01, where the leap-second table (" + leaps->source + ") begins";
    case EpochConversion::kPastLeapTable: {
      const CivilDate expiry = civil_from_days((leaps->expires_ntp - kNtpAt1970) / kSecondsPerDay);
      char date[32];
      std::snprintf(date, sizeof date, "%04lld-%02d-%02d", static_cast<long long>(expiry.year), expiry.month,
                    expiry.day);
      return std::string("UTC epoch at or after ") + date + ", when the leap-second table (" + leaps->source +
             ") expires: TAI - UTC is not known there (a newer tzdata package has a newer table)";
    }
  }
  return "";
}
