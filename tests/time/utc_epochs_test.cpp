// UTC product epochs turned into TAI with the leap-second table.
#include "time/utc_epochs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "time/time_constants.hpp"

namespace {

// UTC seconds since 2000-01-01 at 2017-01-01 00:00:00, when TAI - UTC went from 36 s to 37 s.
constexpr double k2017 = 536544000.0;

TEST(UtcToTai, TakesTheOffsetOfTheSecondTheEpochLiesIn) {
  UtcToTai utc(builtin_leap_seconds());
  struct Case {
    double utc;
    double tai;
  };
  for (const Case& c : {Case{0.0, 32.0},                     // 2000-01-01: 32 s
                        Case{k2017 - 0.5, k2017 - 0.5 + 36.0},  // the last half second of 2016
                        Case{k2017, k2017 + 37.0},            // midnight takes the new offset
                        Case{k2017 + 0.25, k2017 + 0.25 + 37.0},
                        Case{-883612800.0, -883612800.0 + 10.0}}) {  // 1972-01-01, where the table begins
    double epoch = c.utc;
    std::string fault;
    EXPECT_EQ(utc.convert(&epoch, 1, std::nullopt, &fault), 1u) << c.utc << ": " << fault;
    EXPECT_EQ(epoch, c.tai) << c.utc;
  }
}

TEST(UtcToTai, RefusesEpochsOutsideTheTableAndLeavesFillValues) {
  const LeapSecondTable& table = builtin_leap_seconds();
  UtcToTai utc(table);
  const double expiry = static_cast<double>(table.expires_ntp - kNtpAt2000);
  struct Case {
    double utc;
    std::string fault;
  };
  for (const Case& c : {Case{-883612800.5, leap_table_range_fault(table, true)},
                        Case{expiry, leap_table_range_fault(table, false)},
                        Case{std::numeric_limits<double>::quiet_NaN(), "UTC epoch that is no time"},
                        Case{1e300, "UTC epoch that is no time"}}) {
    double epochs[3] = {0.0, c.utc, 5.0};
    std::string fault;
    EXPECT_EQ(utc.convert(epochs, 3, std::nullopt, &fault), 1u) << c.utc;
    EXPECT_EQ(fault, c.fault);
    EXPECT_EQ(epochs[0], 32.0);  // converted before the fault
    EXPECT_EQ(epochs[2], 5.0);   // untouched after it
  }
  // A fill value is no epoch: it stays as it is.
  const double fill = 18446744073709551616.0;
  double epochs[2] = {fill, 1.0};
  std::string fault;
  EXPECT_EQ(utc.convert(epochs, 2, fill, &fault), 2u);
  EXPECT_EQ(epochs[0], fill);
  EXPECT_EQ(epochs[1], 33.0);
}

}  // namespace
