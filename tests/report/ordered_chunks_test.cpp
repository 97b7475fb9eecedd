// The chunks of the -diffs file come out of their compression in any order
// and must reach the file in product order, each as soon as it can.
#include "report/ordered_chunks.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace {

// Chunks of 8 epochs and a last one of 3: their first epochs 0, 8, 16, 24.
constexpr std::size_t kFirsts[] = {0, 8, 16, 24};

std::unique_ptr<DiffsChunk> chunk(std::size_t index) {
  auto c = std::make_unique<DiffsChunk>();
  c->first = kFirsts[index];
  c->count = index == 3 ? 3 : 8;
  return c;
}

// After each chunk of `arrivals` is added, the first epochs of the chunks
// that next() then gives, as "0 8 |16 |" (a bar after each arrival).
std::string given_back(const std::vector<std::size_t>& arrivals) {
  OrderedChunks ordered;
  std::string out;
  for (std::size_t index : arrivals) {
    ordered.add(chunk(index));
    while (std::unique_ptr<DiffsChunk> c = ordered.next()) out += std::to_string(c->first) + " ";
    out += "|";
  }
  return out;
}

TEST(OrderedChunks, GivesEachBackOnceThoseBeforeItAreOut) {
  const struct {
    std::vector<std::size_t> arrivals;
    const char* given;
  } cases[] = {
      {{0, 1, 2, 3}, "0 |8 |16 |24 |"},    // in order: each at once
      {{3, 2, 1, 0}, "|||0 8 16 24 |"},   // reversed: all with the first
      {{1, 0, 3, 2}, "|0 8 ||16 24 |"},    // pairs swapped
      {{0, 2, 3, 1}, "0 |||8 16 24 |"},    // one late chunk holds those after it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(given_back(c.arrivals), c.given);
  }
}

}  // namespace
