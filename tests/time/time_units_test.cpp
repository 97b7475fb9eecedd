// The units of time_tai: the spellings taken without the units database.
#include <gtest/gtest.h>

#include <cstdlib>

#include "time/time_units.hpp"

namespace {

// The canonical spellings need no database: with none to be found (this
// test runs in a process of its own, the database not yet read), they are
// still seconds since 2000-01-01 00:00:00, while any other spelling can be
// checked by the database alone.
TEST(TimeUnitsSpellings, CanonicalOnesNeedNoDatabase) {
  ASSERT_EQ(setenv("UDUNITS2_XML_PATH", "/nonexistent/udunits2.xml", 1), 0);
  for (const char* units : {"seconds since 2000-01-01 00:00:00", "seconds since 2000-01-01 00:00:00.0",
                            "  seconds since 2000-01-01 00:00:00\t"}) {
    EXPECT_EQ(classify_time_units(units), TimeUnits::kTaiSeconds) << units;
  }
  for (const char* units : {"s since 2000-1-1", "seconds since 2000-01-01 00:00:00.00", "days since 1950-01-01"}) {
    EXPECT_EQ(classify_time_units(units), TimeUnits::kNoDatabase) << units;
  }
}

}  // namespace
