// UTC counts of TAI epochs: TAI - UTC taken at the epoch, the inserted leap
// seconds and the table's two ends left without a count.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "time/civil_date.hpp"
#include "time/leap_seconds.hpp"
#include "time/utc_from_tai.hpp"

namespace {

// UTC seconds since 2000-01-01 00:00:00 of a UTC calendar instant (days of 86400 s).
double utc(int year, int month, int day, int hour, int minute, double second) {
  return static_cast<double>((days_from_civil(year, month, day) - days_from_civil(2000, 1, 1)) * 86400 +
                             hour * 3600 + minute * 60) +
         second;
}

struct Case {
  std::string name;
  double tai;      // TAI s since 2000-01-01 00:00:00 TAI
  bool named;      // has a UTC count
  double expected; // that count
};

TEST(UtcFromTai, OffsetAtTheEpochAndNoCountWithinLeapSecondsOrOutsideTheTable) {
  // The built-in table: 37 s since 2017-01-01, expiring 2027-06-28.
  const UtcFromTai convert(builtin_leap_seconds());
  // The leap second at the end of 2016: 2016-12-31 23:59:60 UTC is
  // 2017-01-01 00:00:36 TAI (TAI - UTC was 36 s), and 2017-01-01 00:00:00 UTC
  // is 00:00:37 TAI (37 s from then on).
  const double step_tai = utc(2017, 1, 1, 0, 0, 37.0);
  const std::vector<Case> cases = {
      {"the origin: 2000-01-01 00:00:00 TAI is 1999-12-31 23:59:28 UTC", 0.0, true, -32.0},
      {"a 20 Hz epoch of 2024", utc(2024, 3, 1, 6, 30, 37.05), true, utc(2024, 3, 1, 6, 30, 0.05)},
      {"23:59:59.5, before the leap second", step_tai - 1.5, true, utc(2016, 12, 31, 23, 59, 59.5)},
      {"just before it (23:59:59.999999)", step_tai - 1.0 - 1e-6, true, (step_tai - 1.0 - 1e-6) - 36.0},
      {"its first instant", step_tai - 1.0, false, 0.0},
      {"within it", step_tai - 0.25, false, 0.0},
      {"the first instant after it, 2017-01-01 00:00:00 UTC", step_tai, true, utc(2017, 1, 1, 0, 0, 0.0)},
      {"the first step, 1972-01-01 00:00:00 UTC", utc(1972, 1, 1, 0, 0, 10.0), true, utc(1972, 1, 1, 0, 0, 0.0)},
      {"before the table", utc(1972, 1, 1, 0, 0, 10.0) - 0.5, false, 0.0},
      {"just before the expiry", utc(2027, 6, 28, 0, 0, 37.0) - 0.05, true, utc(2027, 6, 27, 23, 59, 59.95)},
      {"at the expiry", utc(2027, 6, 28, 0, 0, 37.0), false, 0.0},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), false, 0.0},
      {"infinite", std::numeric_limits<double>::infinity(), false, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double out = -1.0;
    ASSERT_EQ(convert.convert(c.tai, &out), c.named);
    if (c.named) {
      EXPECT_EQ(out, c.expected);
    } else {
      EXPECT_EQ(out, -1.0);  // untouched
    }
  }
}

TEST(UtcFromTai, AStepDownLeavesNoGapAndAnEmptyTableNamesNothing) {
  // A table of hand: 10 s from 1972, 11 s from 1980 (an inserted second), 10 s
  // from 1990 (a removed one: UTC skips 23:59:59, every TAI instant is named).
  LeapSecondTable t;
  const std::int64_t ntp1970 = 2208988800;
  auto ntp = [&](int y) { return ntp1970 + days_from_civil(y, 1, 1) * 86400; };
  t.steps = {{ntp(1972), 10}, {ntp(1980), 11}, {ntp(1990), 10}};
  t.expires_ntp = ntp(2000);
  const UtcFromTai convert(t);
  double out = 0.0;
  const double step_1990 = utc(1990, 1, 1, 0, 0, 10.0);  // its TAI instant
  ASSERT_TRUE(convert.convert(step_1990 - 0.5, &out));
  EXPECT_EQ(out, step_1990 - 0.5 - 11.0);
  ASSERT_TRUE(convert.convert(step_1990, &out));
  EXPECT_EQ(out, utc(1990, 1, 1, 0, 0, 0.0));
  EXPECT_FALSE(convert.convert(utc(1980, 1, 1, 0, 0, 11.0) - 0.5, &out));  // the inserted one
  // The expiry is 2000-01-01 00:00:00 UTC, TAI 00:00:10.
  ASSERT_TRUE(convert.convert(9.5, &out));
  EXPECT_EQ(out, -0.5);
  EXPECT_FALSE(convert.convert(10.0, &out));
  EXPECT_FALSE(UtcFromTai(LeapSecondTable{}).convert(0.0, &out));
}

}  // namespace
