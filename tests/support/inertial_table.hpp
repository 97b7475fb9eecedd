// The tables of tests/fixtures/earth/inertial_*.txt: ITRF positions at UTC
// epochs and their GCRF and EME2000 positions, computed by python3-erfa
// (tests/support/inertial_positions.py), apart from quelmar's conversion.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "run_tool.hpp"
#include "time/leap_seconds.hpp"
#include "time/time_system.hpp"

namespace quelmar_test {

// One row: the epoch as written and on the orbit table's scale (GPS s since
// 2000-01-01 12:00:00), and the three positions, m.
struct InertialRow {
  std::string utc;
  double epoch = 0.0;
  std::array<double, 3> itrf{}, gcrf{}, eme2000{};
};

// The rows of the fixture `name` (under tests/fixtures/earth), the UTC
// epochs placed by the built-in leap-second table.
inline std::vector<InertialRow> inertial_rows(const std::string& name) {
  std::istringstream text(read_fixture("earth/" + name));
  std::vector<InertialRow> rows;
  std::string line;
  while (std::getline(text, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    InertialRow row;
    fields >> row.utc;
    for (std::array<double, 3>* p : {&row.itrf, &row.gcrf, &row.eme2000}) fields >> (*p)[0] >> (*p)[1] >> (*p)[2];
    EXPECT_FALSE(fields.fail()) << line;
    CalendarEpoch e{};
    double second = 0.0;
    EXPECT_EQ(std::sscanf(row.utc.c_str(), "%d-%d-%dT%d:%d:%lf", &e.year, &e.month, &e.day, &e.hour, &e.minute,
                          &second),
              6)
        << line;
    e.second = static_cast<std::int32_t>(second);
    e.fraction = second - e.second;
    std::int64_t whole = 0;
    EXPECT_EQ(gps_seconds_of(e, TimeSystem::kUtc, &builtin_leap_seconds(), &whole), EpochConversion::kOk) << line;
    row.epoch = static_cast<double>(whole) + e.fraction;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace quelmar_test
