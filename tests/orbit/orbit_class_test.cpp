// The orbit class an SP3 orbit type or an EOF file type says.
#include "orbit/orbit_class.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(OrbitClass, Sp3OrbitTypes) {
  const struct {
    const char* field;
    const char* name;
  } cases[] = {
      {"FIT", "precise"}, {" FIT ", "precise"}, {"HLM", "precise"},  {"EXT", "predicted"},
      {"BCT", "predicted"}, {"   ", "unknown"}, {"", "unknown"},     {"fit", "unknown"},
  };
  for (const auto& c : cases) EXPECT_STREQ(orbit_class_name(sp3_orbit_class(c.field)), c.name) << c.field;
}

TEST(OrbitClass, EofFileTypes) {
  const struct {
    const char* type;
    const char* name;
  } cases[] = {
      {"AUX_POEORB", "precise"},   {"AUX_RESORB", "restituted"}, {"MPL_ORBRES", "restituted"},
      {"AUX_MOEORB", "restituted"}, {"AUX_PREORB", "predicted"},  {"MPL_ORBPRE", "predicted"},
      {"AUX_ORBDOR", "unknown"},   {"", "unknown"},
  };
  for (const auto& c : cases) EXPECT_STREQ(orbit_class_name(eof_orbit_class(c.type)), c.name) << c.type;
}

}  // namespace
