// Calendar days, the leap-second table and the conversion of SP3 epochs in
// every time system to GPS seconds since 2000-01-01 12:00:00.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "time/civil_date.hpp"
#include "time/leap_seconds.hpp"
#include "time/time_system.hpp"

namespace {

TEST(CivilDate, KnownDaysAndRoundTripOverFourCenturies) {
  EXPECT_EQ(days_from_civil(1970, 1, 1), 0);
  EXPECT_EQ(days_from_civil(2000, 1, 1), 10957);
  EXPECT_EQ(days_from_civil(1900, 1, 1), -25567);
  EXPECT_EQ(days_from_civil(2024, 3, 1) - days_from_civil(2024, 2, 28), 2);  // a leap year
  EXPECT_EQ(days_from_civil(2100, 3, 1) - days_from_civil(2100, 2, 28), 1);  // not one
  EXPECT_EQ(days_in_month(2000, 2), 29);
  EXPECT_EQ(days_in_month(1900, 2), 28);
  for (std::int64_t d = days_from_civil(1800, 1, 1); d < days_from_civil(2200, 1, 1); ++d) {
    const CivilDate c = civil_from_days(d);
    ASSERT_EQ(days_from_civil(c.year, c.month, c.day), d);
    ASSERT_LE(c.day, days_in_month(c.year, c.month));
  }
}

TEST(LeapSeconds, ParsesTheIersListAndRefusesDamagedOnes) {
  const std::string list =
      "#\tcomment\n"
      "#$\t 3913697179\n"
      "#@\t4023129600\n"
      "2272060800\t10\t# 1 Jan 1972\n"
      "\n"
      "3692217600\t37\t# 1 Jan 2017\n"
      "#h\tdeadbeef\n";
  LeapSecondTable t;
  ASSERT_TRUE(parse_leap_seconds_list(list, "list", &t));
  ASSERT_EQ(t.steps.size(), 2u);
  EXPECT_EQ(t.steps[1].ntp, 3692217600);
  EXPECT_EQ(t.steps[1].tai_minus_utc, 37);
  EXPECT_EQ(t.expires_ntp, 4023129600);
  EXPECT_EQ(t.source, "list");

  EXPECT_FALSE(parse_leap_seconds_list("2272060800 10\n", "x", &t));                     // no expiry
  EXPECT_FALSE(parse_leap_seconds_list("#@ 4023129600\n", "x", &t));                     // no step
  EXPECT_FALSE(parse_leap_seconds_list("#@ 4023129600\n2272060800 ten\n", "x", &t));     // garbled
  EXPECT_FALSE(parse_leap_seconds_list("#@ 1\n3692217600 37\n2272060800 10\n", "x", &t));  // out of order
}

TEST(LeapSeconds, TheTableInUseIsCompleteAndCurrent) {
  const LeapSecondTable& builtin = builtin_leap_seconds();
  EXPECT_EQ(builtin.steps.size(), 28u);
  EXPECT_EQ(builtin.steps.front().tai_minus_utc, 10);
  EXPECT_EQ(builtin.steps.back().tai_minus_utc, 37);
  // The system's list (tzdata) is taken when it is no older than the copy.
  const LeapSecondTable& current = current_leap_seconds();
  EXPECT_GE(current.expires_ntp, builtin.expires_ntp);
  EXPECT_EQ(current.steps.back().tai_minus_utc, 37);
  std::int32_t offset = 0;
  EXPECT_FALSE(tai_minus_utc(builtin, 2272060799, &offset));
  EXPECT_TRUE(tai_minus_utc(builtin, 3692217599, &offset));
  EXPECT_EQ(offset, 36);
  EXPECT_TRUE(tai_minus_utc(builtin, 3692217600, &offset));
  EXPECT_EQ(offset, 37);
  EXPECT_TRUE(leap_second_inserted_before(builtin, 3692217600));
  EXPECT_FALSE(leap_second_inserted_before(builtin, 3692217601));
  EXPECT_FALSE(leap_second_inserted_before(builtin, 2272060800));  // the table's start is no leap second
}

struct EpochCase {
  const char* name;
  CalendarEpoch epoch;
  TimeSystem system;
  EpochConversion result;
  std::int64_t gps_seconds;  // when kOk
};
void PrintTo(const EpochCase& c, std::ostream* os) { *os << c.name; }

// 2024-03-01 00:00:00 is 762523200 calendar seconds after 2000-01-01 12:00:00.
constexpr std::int64_t k20240301 = 762523200;
// 2017-01-01 00:00:00, after the leap second that made TAI - UTC 37 s.
constexpr std::int64_t k20170101 = 536500800;

class EpochConversions : public ::testing::TestWithParam<EpochCase> {};

TEST_P(EpochConversions, GiveGpsSecondsOrTheFault) {
  const EpochCase& c = GetParam();
  std::int64_t gps = -1;
  EXPECT_EQ(gps_seconds_of(c.epoch, c.system, &builtin_leap_seconds(), &gps), c.result);
  EXPECT_EQ(gps, c.result == EpochConversion::kOk ? c.gps_seconds : -1);
}

using enum TimeSystem;
using enum EpochConversion;
INSTANTIATE_TEST_SUITE_P(
    Systems, EpochConversions,
    ::testing::Values(
        EpochCase{"Gps", {2024, 3, 1, 0, 0, 0, 0.0}, kGps, kOk, k20240301},
        EpochCase{"Qzs", {2024, 3, 1, 0, 0, 0, 0.0}, kQzs, kOk, k20240301},
        EpochCase{"Gal", {2024, 3, 1, 0, 0, 0, 0.0}, kGal, kOk, k20240301},
        EpochCase{"Irn", {2024, 3, 1, 0, 0, 0, 0.0}, kIrn, kOk, k20240301},
        EpochCase{"Tai", {2024, 3, 1, 0, 0, 19, 0.0}, kTai, kOk, k20240301},
        EpochCase{"Bdt", {2024, 2, 29, 23, 59, 46, 0.0}, kBdt, kOk, k20240301},
        EpochCase{"Utc", {2024, 2, 29, 23, 59, 42, 0.0}, kUtc, kOk, k20240301},
        EpochCase{"Glo", {2024, 3, 1, 2, 59, 42, 0.0}, kGlo, kOk, k20240301},
        EpochCase{"TableOrigin", {2000, 1, 1, 12, 0, 0, 0.0}, kGps, kOk, 0},
        // Across the leap second at the end of 2016: 23:59:59, 23:59:60 and
        // 00:00:00 UTC are one second apart each.
        EpochCase{"UtcBeforeLeap", {2016, 12, 31, 23, 59, 59, 0.0}, kUtc, kOk, k20170101 + 16},
        EpochCase{"UtcLeapSecond", {2016, 12, 31, 23, 59, 60, 0.0}, kUtc, kOk, k20170101 + 17},
        EpochCase{"UtcAfterLeap", {2017, 1, 1, 0, 0, 0, 0.0}, kUtc, kOk, k20170101 + 18},
        EpochCase{"GloLeapSecond", {2017, 1, 1, 2, 59, 60, 0.0}, kGlo, kOk, k20170101 + 17},
        EpochCase{"GloAfterLeap", {2017, 1, 1, 3, 0, 0, 0.0}, kGlo, kOk, k20170101 + 18},
        EpochCase{"UtcFirstDay", {1972, 1, 1, 0, 0, 0, 0.0}, kUtc, kOk, -883656009},
        EpochCase{"UtcLastSecondBeforeExpiry", {2027, 6, 27, 23, 59, 59, 0.0}, kUtc, kOk, 867412817},
        EpochCase{"Second60InGps", {2016, 12, 31, 23, 59, 60, 0.0}, kGps, kSecond60, 0},
        EpochCase{"Second60InTai", {2016, 12, 31, 23, 59, 60, 0.0}, kTai, kSecond60, 0},
        EpochCase{"Second60NoLeapDay", {2016, 12, 30, 23, 59, 60, 0.0}, kUtc, kSecond60, 0},
        EpochCase{"Second60WrongMinute", {2016, 12, 31, 23, 58, 60, 0.0}, kUtc, kSecond60, 0},
        EpochCase{"Second60GloAtUtcMidnight", {2016, 12, 31, 23, 59, 60, 0.0}, kGlo, kSecond60, 0},
        EpochCase{"UtcBefore1972", {1971, 12, 31, 23, 59, 59, 0.0}, kUtc, kBeforeLeapTable, 0},
        EpochCase{"UtcAtExpiry", {2027, 6, 28, 0, 0, 0, 0.0}, kUtc, kPastLeapTable, 0},
        EpochCase{"GloPastExpiry", {2027, 6, 28, 3, 0, 0, 0.0}, kGlo, kPastLeapTable, 0},
        EpochCase{"GpsFarFuture", {2100, 1, 1, 0, 0, 0, 0.0}, kGps, kOk, 3155716800}),
    [](const ::testing::TestParamInfo<EpochCase>& info) { return std::string(info.param.name); });

TEST(TimeSystemNames, AllEightAndNothingElse) {
  TimeSystem s = kTai;
  for (const char* name : {"GPS", "QZS", "GAL", "IRN", "TAI", "BDT", "UTC", "GLO"})
    EXPECT_TRUE(parse_time_system(name, &s)) << name;
  for (const char* name : {"ccc", "gps", "GPS ", "", "UT", "TT "}) EXPECT_FALSE(parse_time_system(name, &s)) << name;
  EXPECT_TRUE(parse_time_system("BDT", &s));
  EXPECT_EQ(s, kBdt);
  EXPECT_TRUE(needs_leap_seconds(kUtc) && needs_leap_seconds(kGlo) && !needs_leap_seconds(kTai));
}

}  // namespace
