// Which file starts go to libarchive: the streams it decompresses and zlib
// does not, never text (even a pos_vek line whose first word looks like a
// magic).
#include "io/archive_filters.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ArchiveFilters, StartsLikeArchiveCompression) {
  const struct {
    std::string start;
    bool archive;
  } cases[] = {
      {std::string("\x1f\x9d\x90", 3), true},                // Unix compress
      {"BZh91AY&SY", true},                                   // bzip2, a block
      {std::string("BZh9\x17rE8P\x90", 10), true},            // bzip2, an empty stream
      {std::string("\xfd" "7zXZ\x00\x00", 7), true},         // xz
      {std::string("PK\x03\x04\x14\x00", 6), true},           // zip
      {std::string("\x1f\x8b\x08", 3), false},                // gzip: zlib's
      {"BZh6-05-16 00:00:00.000000 516672000", false},       // a first word, not bzip2
      {"BZh9", false},                                        // too short to tell
      {"2016-05-16 00:00:00.000000 516672000 0.0", false},  // a pos_vek line
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(starts_like_archive_compression(c.start), c.archive) << c.start;
}

}  // namespace
