// The table of known satellites: every name and id leads to one row only,
// and each row is found by every spelling it gives.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "orbit/satellites.hpp"

namespace {

// Two rows with one spelling (as names are compared) or one SP3 id would make
// a file's satellite depend on the table's order.
TEST(Satellites, EveryNameAndIdNamesOneRow) {
  const std::regex cospar("[0-9]{4}-[0-9]{3}[A-Z]{1,3}");
  const std::regex sp3_id("L[0-9]{2}");
  for (const Satellite& s : known_satellites()) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(satellite_named(s.name), &s);
    for (const char* spelling : s.spellings) {
      if (spelling != nullptr) {
        EXPECT_EQ(satellite_named(spelling), &s) << spelling;
      }
    }
    if (*s.sp3_id != '\0') {
      EXPECT_TRUE(std::regex_match(s.sp3_id, sp3_id)) << s.sp3_id;
      EXPECT_EQ(satellite_of_sp3_id(s.sp3_id), &s);
    }
    if (*s.cospar != '\0') {
      EXPECT_TRUE(std::regex_match(s.cospar, cospar)) << s.cospar;
    }
  }
}

// What the real files write, and what is no satellite.
TEST(Satellites, RealSpellingsAndIds) {
  const struct {
    const char* written;
    const char* satellite;  // null: none
  } names[] = {
      {"Jason-1", "Jason-1"},       {"Sentinel 3A", "Sentinel-3A"}, {"Sentinel-6A", "Sentinel-6A"},
      {"SARAL", "SARAL"},           {"HY-2B", "HY-2B"},             {"Cryosat", "CryoSat-2"},
      {"CryoSat", "CryoSat-2"},     {"Sentinel-1A", "Sentinel-1A"}, {" sentinel_3a ", "Sentinel-3A"},
      {"Sentinel-3", nullptr},      {"Sample", nullptr},            {"", nullptr},
      {"--", nullptr},
  };
  for (const auto& n : names) {
    const Satellite* s = satellite_named(n.written);
    EXPECT_EQ(s == nullptr ? std::string("none") : s->name, n.satellite == nullptr ? "none" : n.satellite)
        << n.written;
  }
  EXPECT_STREQ(satellite_of_sp3_id("L27")->name, "Jason-2");
  EXPECT_STREQ(satellite_of_sp3_id(" L74")->name, "Sentinel-3A");
  EXPECT_EQ(satellite_of_sp3_id("l27"), nullptr);
  EXPECT_EQ(satellite_of_sp3_id("G05"), nullptr);
  EXPECT_EQ(satellite_of_sp3_id(""), nullptr);
}

}  // namespace
