// The provenance as the outputs write it: one entry a key, in the order of
// the keys' first pairs, the values of a recurring key joined; keys as they
// end netCDF attribute names.
#include "orbit/orbit_provenance.hpp"

#include <gtest/gtest.h>

namespace {

TEST(OrbitProvenance, OneEntryPerKeyInTheOrderOfTheirFirstPair) {
  EXPECT_EQ(provenance_by_key({}), OrbitProvenance{});
  EXPECT_EQ(provenance_by_key({{"agency", "CNES"},
                               {"comment", "first"},
                               {"orbit_type", "FIT"},
                               {"comment", "second"},
                               {"comment", ""},
                               {"agency", "CLS"}}),
            (OrbitProvenance{{"agency", "CNES\nCLS"}, {"comment", "first\nsecond\n"}, {"orbit_type", "FIT"}}));
}

TEST(OrbitProvenance, KeysAsTheyEndAttributeNames) {
  for (const auto& [key, name] : std::initializer_list<std::pair<const char*, const char*>>{
           {"creator_version", "creator_version"},
           {"ORIGINATOR", "originator"},
           {"Ref Frame-2", "ref_frame_2"},
           {"é", "__"},
           {"", "_"},
       })
    EXPECT_EQ(provenance_attribute_key(key), name) << key;
}

}  // namespace
