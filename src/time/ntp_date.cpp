#include "time/ntp_date.hpp"

#include <cstdio>

#include "time/civil_date.hpp"
#include "time/time_constants.hpp"

std::string ntp_date(std::int64_t ntp) {
  const std::int64_t days = (ntp - kNtpAt1970) / kSecondsPerDay - ((ntp - kNtpAt1970) % kSecondsPerDay < 0);
  const CivilDate d = civil_from_days(days);
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(d.year), d.month, d.day);
  return text;
}
