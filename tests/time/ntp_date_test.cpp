// The UTC dates of NTP instants.
#include "time/ntp_date.hpp"

#include <gtest/gtest.h>

namespace {

TEST(NtpDate, DaysAroundTheOriginsAndTheTableExpiry) {
  EXPECT_EQ(ntp_date(0), "1900-01-01");
  EXPECT_EQ(ntp_date(2208988799), "1969-12-31");  // the last second before 1970
  EXPECT_EQ(ntp_date(2208988800), "1970-01-01");
  EXPECT_EQ(ntp_date(3155673600), "2000-01-01");
  EXPECT_EQ(ntp_date(3692217599), "2016-12-31");  // 23:59:59 before the step to 37 s
  EXPECT_EQ(ntp_date(3692217600), "2017-01-01");
  EXPECT_EQ(ntp_date(4023129600), "2027-06-28");  // the built-in table's expiry
}

}  // namespace
