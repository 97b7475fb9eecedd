#include "time/time_system.hpp"

#include "time/civil_date.hpp"
#include "time/time_constants.hpp"

namespace {

struct Name {
  std::string_view letters;
  TimeSystem system;
};
constexpr Name kNames[] = {
    {"GPS", TimeSystem::kGps}, {"QZS", TimeSystem::kQzs}, {"GAL", TimeSystem::kGal}, {"IRN", TimeSystem::kIrn},
    {"TAI", TimeSystem::kTai}, {"BDT", TimeSystem::kBdt}, {"UTC", TimeSystem::kUtc}, {"GLO", TimeSystem::kGlo},
};

}  // namespace

bool parse_time_system(std::string_view name, TimeSystem* system) {
  for (const Name& n : kNames) {
    if (n.letters == name) {
      *system = n.system;
      return true;
    }
  }
  return false;
}

bool needs_leap_seconds(TimeSystem system) { return system == TimeSystem::kUtc || system == TimeSystem::kGlo; }

EpochConversion gps_seconds_of(const CalendarEpoch& epoch, TimeSystem system, const LeapSecondTable* leaps,
                               std::int64_t* gps_seconds) {
  // Calendar seconds since 1970-01-01 00:00:00 of the file's own scale, every
  // day 86400 s long: second 60 lands on the next minute's second 0.
  const std::int64_t calendar = days_from_civil(epoch.year, epoch.month, epoch.day) * kSecondsPerDay +
                                epoch.hour * kSecondsPerHour + epoch.minute * kSecondsPerMinute + epoch.second;
  std::int64_t gps_from_1970 = calendar;
  switch (system) {
    case TimeSystem::kGps:
    case TimeSystem::kQzs:
    case TimeSystem::kGal:
    case TimeSystem::kIrn:
      if (epoch.second == 60) return EpochConversion::kSecond60;
      break;
    case TimeSystem::kTai:
      if (epoch.second == 60) return EpochConversion::kSecond60;
      gps_from_1970 = calendar - kTaiMinusGps;
      break;
    case TimeSystem::kBdt:
      if (epoch.second == 60) return EpochConversion::kSecond60;
      gps_from_1970 = calendar + kGpsMinusBdt;
      break;
    case TimeSystem::kUtc:
    case TimeSystem::kGlo: {
      const std::int64_t utc = calendar - (system == TimeSystem::kGlo ? kGloMinusUtc : 0);
      const std::int64_t ntp = utc + kNtpAt1970;
      // The inserted second 23:59:60 counts as the next day's 00:00:00 here;
      // it still belongs to the old offset, as does 23:59:59.
      const bool inserted = epoch.second == 60;
      if (inserted && (epoch.minute != 59 || !leap_second_inserted_before(*leaps, ntp)))
        return EpochConversion::kSecond60;
      std::int32_t offset;
      if (!tai_minus_utc(*leaps, inserted ? ntp - 1 : ntp, &offset)) return EpochConversion::kBeforeLeapTable;
      if (ntp >= leaps->expires_ntp) return EpochConversion::kPastLeapTable;
      gps_from_1970 = utc + offset - kTaiMinusGps;
      break;
    }
  }
  *gps_seconds = gps_from_1970 - kOrbitOriginAfter1970;
  return EpochConversion::kOk;
}
