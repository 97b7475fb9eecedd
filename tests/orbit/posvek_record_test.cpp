// The record parser against strtol/strtod: every field, in every spelling
// either accepts, must read as strtol/strtod read it, bit for bit, and be
// refused exactly when they refuse it (the parser takes a faster path for
// the common spellings).
#include "orbit/posvek_record.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// A random number spelling: signs, digits, points, exponents of every size,
// hexadecimal reals, "inf"/"nan" and stray characters (among them those just
// below and above the digits, '/' and ':'), as a file may hold them.
std::string random_spelling(std::mt19937_64& rng) {
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); };
  std::string s;
  switch (pick(12)) {
    case 0: {
      char text[64];
      std::snprintf(text, sizeof text, "%.17g", std::bit_cast<double>(rng()));
      return text;
    }
    case 1: {
      char text[64];
      std::snprintf(text, sizeof text, "%a", std::ldexp(static_cast<double>(rng() >> 11), pick(80) - 60));
      return text;
    }
    case 2: return pick(2) ? "inf" : "-nan";
    default: break;
  }
  static const char* const kSigns[] = {"", "", "", "-", "+"};
  s += kSigns[pick(5)];
  const int digits = pick(30);
  for (int i = 0; i < digits; ++i) s += static_cast<char>('0' + pick(10));
  if (pick(3) != 0) {
    s += '.';
    const int decimals = pick(25);
    for (int i = 0; i < decimals; ++i) s += static_cast<char>('0' + pick(10));
  }
  if (pick(4) == 0) {
    s += pick(2) ? 'e' : 'E';
    s += kSigns[pick(5)];
    s += std::to_string(pick(3) == 0 ? pick(400) : pick(30));
  }
  if (pick(40) == 0) s.insert(static_cast<std::size_t>(pick(static_cast<int>(s.size()) + 1)), 1, "x,_+-.e:/"[pick(9)]);
  return s;
}

// What strtol (seconds) or strtod (the others) make of a whole field, under
// the parser's rules: the whole word, finite, within 32 bits for seconds.
bool strtod_reads(const std::string& word, double* value) {
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  if (end == word.c_str() || *end != '\0' || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

bool strtol_reads(const std::string& word, double* value) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(word.c_str(), &end, 10);
  if (end == word.c_str() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  *value = static_cast<double>(v);
  return true;
}

// The parsed line, or nullopt-like false when it is not a record.
bool parse(const std::string& line, PosvekRecord* record) {
  return parse_posvek_line(line, record) == PosvekLine::kRecord;
}

TEST(PosvekRecord, EveryFieldReadsAsStrtodAndStrtolReadIt) {
  std::mt19937_64 rng(20261214);
  int accepted_seconds = 0;
  int accepted_reals = 0;
  int refused = 0;
  for (int i = 0; i < 200000; ++i) {
    const std::string word = random_spelling(rng);
    PosvekRecord record{};

    // As the whole seconds of the epoch.
    double want = 0.0;
    bool valid = strtol_reads(word, &want);
    ASSERT_EQ(parse("2016-05-16 00:00:00 " + word + " 0.25 1 1 -1", &record), valid) << word;
    if (valid) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(record.t), std::bit_cast<std::uint64_t>(want + 0.25)) << word;
      ++accepted_seconds;
    }

    // As a position in kilometres (a real field like the fraction and the
    // others), within the line and as its last field, where the parser reads
    // the characters up to the line's end and none after it.
    valid = strtod_reads(word, &want) && std::isfinite(want * 1000.0);
    ASSERT_EQ(parse("2016-05-16 00:00:00 7 0.25 " + word + " 1 -1", &record), valid) << word;
    if (valid) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(record.x), std::bit_cast<std::uint64_t>(want * 1000.0)) << word;
      ++accepted_reals;
    } else {
      ++refused;
    }
    // Digits follow in memory, so that a character read past the end would count.
    const std::string last = "2016-05-16 00:00:00 7 0.25 1 -1 " + word;
    const std::string followed = last + "12345678";
    ASSERT_EQ(parse_posvek_line(std::string_view(followed).substr(0, last.size()), &record) == PosvekLine::kRecord,
              valid)
        << word;
    if (valid) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(record.z), std::bit_cast<std::uint64_t>(want * 1000.0)) << word;
    }
  }
  // Every outcome is well represented.
  EXPECT_GT(accepted_seconds, 10000);
  EXPECT_GT(accepted_reals, 50000);
  EXPECT_GT(refused, 10000);
}

}  // namespace
