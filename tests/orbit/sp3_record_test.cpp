// The SP3 line parsers: identifiers, the first header line, epoch lines in
// the format's columns and otherwise spaced, and position records whose
// coordinates must read exactly as std::from_chars reads them.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <string>

#include "orbit/sp3_record.hpp"

namespace {

TEST(Sp3Record, SatelliteIdentifiers) {
  Sp3SatelliteId id{};
  for (const auto& [field, text] : std::vector<std::pair<const char*, const char*>>{
           {"L27", "L27"}, {"G01", "G01"}, {"  1", "G01"}, {" 12", "G12"}, {"G 5", "G05"}, {"C99", "C99"}}) {
    ASSERT_TRUE(parse_sp3_satellite_id(field, &id)) << field;
    EXPECT_EQ(id.text(), text);
  }
  for (const char* field : {"  0", "G00", "l27", "L2", "L270", "L2x", "*27", ""})
    EXPECT_FALSE(parse_sp3_satellite_id(field, &id)) << field;
  ASSERT_TRUE(parse_sp3_satellite_id("Z99", &id));
  EXPECT_EQ(id.index(), kSp3SatelliteIds - 1);
}

TEST(Sp3Record, FirstLine) {
  Sp3FirstLine first{};
  EXPECT_EQ(parse_sp3_first_line("#cV2008  8 30 21  0  0.00000000    5406 DORIS ITR05 FIT  LCA", &first),
            Sp3FirstLineFault::kNone);
  EXPECT_EQ(first.version, 'c');
  EXPECT_EQ(first.epochs, 5406);
  EXPECT_EQ(parse_sp3_first_line("#dP2022  1  1  0  0  0.00000000 1000000", &first), Sp3FirstLineFault::kNone);
  EXPECT_EQ(first.epochs, 1000000);
  EXPECT_EQ(parse_sp3_first_line("#cX2008", &first), Sp3FirstLineFault::kNotSp3);
  EXPECT_EQ(parse_sp3_first_line("## 1494", &first), Sp3FirstLineFault::kNotSp3);
  EXPECT_EQ(parse_sp3_first_line("#cP2008  8 30 21  0  0.00000000", &first), Sp3FirstLineFault::kEpochCount);
  EXPECT_EQ(parse_sp3_first_line("#cP2008  8 30 21  0  0.00000000    -406", &first), Sp3FirstLineFault::kEpochCount);
}

TEST(Sp3Record, EpochLines) {
  struct Case {
    const char* line;
    bool ok;
    CalendarEpoch epoch;
  };
  for (const Case& c : std::vector<Case>{
           {"*  2008  8 30 21  0  0.00000000", true, {2008, 8, 30, 21, 0, 0, 0.0}},
           {"*  2016 12 31 23 59 60.00000000", true, {2016, 12, 31, 23, 59, 60, 0.0}},
           {"*  2020  6  1 12  0 30.50000000", true, {2020, 6, 1, 12, 0, 30, 0.5}},
           {"*  2020  6  1 12  0 30.12345678  ", true, {2020, 6, 1, 12, 0, 30, 0.12345678}},
           {"* 2020 6 1 12 0 7.25", true, {2020, 6, 1, 12, 0, 7, 0.25}},  // not in the columns
           {"*\t2020\t6\t1\t12\t0\t7", true, {2020, 6, 1, 12, 0, 7, 0.0}},
           {"*  2020  6  1 12 \t0  7.00000000", true, {2020, 6, 1, 12, 0, 7, 0.0}},  // a tab is a blank
           {"*  2024  2 29  0  0  0.", true, {2024, 2, 29, 0, 0, 0, 0.0}},
           {"*  2023  2 29  0  0  0.00000000", false, {}},
           {"*  2008 13 30 21  0  0.00000000", false, {}},
           {"*  2008  8  0 21  0  0.00000000", false, {}},
           {"*  2008  8 30 24  0  0.00000000", false, {}},
           {"*  2008  8 30 21 60  0.00000000", false, {}},
           {"*  2008  8 30 21  0 61.00000000", false, {}},
           {"*  2008  8 30 21  0 -1.00000000", false, {}},
           {"*  2008  8 30 21  0  0.0000000x", false, {}},
           {"*  2008  8 30 21  0  0.00000000 7", false, {}},
           {"*  2008  8 30 21  0", false, {}},
           {"*  2008 +8 30 21  0  0.00000000", false, {}},
           {"*  2008  8 30 21  0  1e1", false, {}},
           {"   2008  8 30 21  0  0.00000000", false, {}},
           {"*", false, {}},
       }) {
    CalendarEpoch e{};
    ASSERT_EQ(parse_sp3_epoch_line(c.line, &e), c.ok) << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(e.year, c.epoch.year) << c.line;
    EXPECT_EQ(e.month, c.epoch.month) << c.line;
    EXPECT_EQ(e.day, c.epoch.day) << c.line;
    EXPECT_EQ(e.hour, c.epoch.hour) << c.line;
    EXPECT_EQ(e.minute, c.epoch.minute) << c.line;
    EXPECT_EQ(e.second, c.epoch.second) << c.line;
    EXPECT_EQ(e.fraction, c.epoch.fraction) << c.line;
  }
}

TEST(Sp3Record, PositionRecords) {
  Sp3SatelliteId id{};
  double x = 0, y = 0, z = 0;
  ASSERT_TRUE(parse_sp3_position_line("PL27   4568.999996  -1248.011684  -6092.098073 999999.999999", &id, &x, &y, &z));
  EXPECT_EQ(id.text(), "L27");
  EXPECT_EQ(x, 4568.999996);
  EXPECT_EQ(y, -1248.011684);
  EXPECT_EQ(z, -6092.098073);
  // Only the three coordinates are read: no clock, or anything after them.
  EXPECT_TRUE(parse_sp3_position_line("PG01 -26000.000000      0.000000     -0.000000", &id, &x, &y, &z));
  EXPECT_EQ(x, -26000.0);
  EXPECT_TRUE(std::signbit(z));
  EXPECT_TRUE(parse_sp3_position_line("PG01         1.5e3            .5           -7.   xxxxx", &id, &x, &y, &z));
  EXPECT_EQ(x, 1500.0);
  EXPECT_EQ(y, 0.5);
  EXPECT_EQ(z, -7.0);
  // Wider fields (F15.7, F16.8), read by words: the clock must follow.
  EXPECT_TRUE(parse_sp3_position_line("PL74  -4380.4088263    769.4138681  -5647.1734826 999999.999999", &id, &x, &y,
                                      &z));
  EXPECT_EQ(x, -4380.4088263);
  EXPECT_EQ(y, 769.4138681);
  EXPECT_EQ(z, -5647.1734826);
  EXPECT_TRUE(parse_sp3_position_line("PG01 -26000.12345678 -12345.67890123   1.00000000      0.123456", &id, &x, &y,
                                      &z));
  EXPECT_EQ(x, -26000.12345678);
  EXPECT_EQ(z, 1.0);
  // A word of any length (the fuzz target's finding: 19 digits overflowed the
  // plain reading's integer) is read as std::from_chars reads it.
  EXPECT_TRUE(parse_sp3_position_line("PL74  -3091510103888888888.1   769.4138681   -5647.1734826 999999.999999", &id,
                                      &x, &y, &z));
  EXPECT_EQ(x, -3091510103888888888.1);
  EXPECT_TRUE(parse_sp3_position_line("PL74  0.0000000000000000000000000000001  1  2 3", &id, &x, &y, &z));
  EXPECT_EQ(x, 1e-31);
  for (const char* line : {
           "PL74  -4380.4088263    769.4138681  -5647.1734826",   // wide, no clock: cut short?
           "PL74  -4380.4088263    769.4138681  -5647.17",        // wide, cut within Z
           "PL74  -4380.4088263    769.41386x1  -5647.1734826 999999.999999",  // wide, garbled
           "PL27   4568.999996  -1248.011684  -6092.09807",     // short
           "PL27   4568.99x996  -1248.011684  -6092.098073",    // garbled
           "PL27   4568.999996  -1248.011684         inf",      // not finite
           "PL27               -1248.011684  -6092.098073",     // blank
           "PL27  4568.9 99996  -1248.011684  -6092.098073",    // two numbers in one field
           "PL2x   4568.999996  -1248.011684  -6092.098073",    // identifier
           "VL27   4568.999996  -1248.011684  -6092.098073",    // not a position
       })
    EXPECT_FALSE(parse_sp3_position_line(line, &id, &x, &y, &z)) << line;
}

// The coordinates' own decimal reading must give std::from_chars's value bit
// for bit, or an SP3 orbit would not give the report of its pos_vek twin.
TEST(Sp3Record, CoordinatesReadExactlyAsFromChars) {
  std::mt19937_64 random(12);
  std::uniform_real_distribution<double> km(-45000.0, 45000.0);
  std::uniform_int_distribution<int> decimals(0, 9);
  char line[4 + 3 * 64], field[64];  // room for three fields of any length: no truncation
  for (int i = 0; i < 200000; ++i) {
    std::snprintf(field, sizeof field, "%.*f", decimals(random), km(random));
    if (std::string(field).size() > 14) continue;
    std::snprintf(line, sizeof line, "PL27%14s%14s%14s", field, field, field);
    Sp3SatelliteId id{};
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(parse_sp3_position_line(line, &id, &x, &y, &z)) << line;
    double expected = 0;
    const std::string text(field);
    std::from_chars(text.data(), text.data() + text.size(), expected);
    ASSERT_EQ(x, expected) << field;
    ASSERT_EQ(std::signbit(x), std::signbit(expected)) << field;
  }
}

}  // namespace
