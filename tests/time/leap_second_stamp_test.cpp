// A UTC product's leap_second attribute in the spellings real products
// write: no leap second, a leap second of each kind, and texts that are neither.
#include "time/leap_second_stamp.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "time/civil_date.hpp"
#include "time/time_constants.hpp"

namespace {

// NTP seconds of the midnight that begins the civil date given.
std::int64_t midnight(std::int64_t year, int month, int day) {
  return (days_from_civil(year, month, day) * kSecondsPerDay) + kNtpAt1970;
}

constexpr std::int64_t kUntouched = -1;

TEST(LeapSecondStamp, EverySpellingOfNoLeapSecond) {
  // Jason-1, SWOT, Sentinel-6, HY-2B's global one, blanks and nothing.
  for (const char* text : {"0000-00-00 00:00:00", "0000-00-00T00:00:00", "0000-00-00_00:00:00",
                           "0000-00-00T00:00:00.000000", "0000-00-00 00:00:00.0", "0000-00-00_00:00:00   ", "",
                           "   "}) {
    std::int64_t ntp = kUntouched;
    EXPECT_EQ(read_leap_second_stamp(text, &ntp), LeapSecondStamp::kNone) << '"' << text << '"';
    EXPECT_EQ(ntp, kUntouched) << text;
  }
}

TEST(LeapSecondStamp, ALeapSecondInEverySpellingGivesTheMidnightAfterIt) {
  const std::int64_t after = midnight(2017, 1, 1);
  for (const char* text : {"2016-12-31 23:59:60", "2016-12-31T23:59:60", "2016-12-31_23:59:60",
                           "2016-12-31T23:59:60.000000", "2016-12-31 23:59:59", "2016-12-31_23:59:59.0",
                           "2017-01-01 00:00:00", "2017-01-01T00:00:00.000 "}) {
    std::int64_t ntp = kUntouched;
    EXPECT_EQ(read_leap_second_stamp(text, &ntp), LeapSecondStamp::kLeap) << '"' << text << '"';
    EXPECT_EQ(ntp, after) << text;
  }
}

TEST(LeapSecondStamp, TextsOfNeitherKind) {
  for (const char* text : {"0000-00-00 00:00:01", "0000-00-00", "0000-00-00  00:00:00", "0000-00-00/00:00:00",
                           "2016-12-31 23:59:60.5", "2016-12-31 23:59:60.", "2016-12-31 12:00:00",
                           "2016-13-31 23:59:60", "2016-12-00 23:59:60", "2016-12-31 23:59:60Z", "none",
                           "2016-12-31", " 2016-12-31 23:59:60", "16-12-31 23:59:60"}) {
    std::int64_t ntp = kUntouched;
    EXPECT_EQ(read_leap_second_stamp(text, &ntp), LeapSecondStamp::kInvalid) << '"' << text << '"';
    EXPECT_EQ(ntp, kUntouched) << text;
  }
}

}  // namespace
