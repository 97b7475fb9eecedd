#include "quelmar/nearest_word.hpp"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <vector>

namespace {

// A word is close when its edits, times this, are at most its letters.
constexpr std::size_t kLettersPerEdit = 3;

bool same_letter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// The optimal string alignment distance between `a` and `b`: insertions,
// deletions, substitutions and swaps of neighbours, each substring edited
// once.
std::size_t edits(std::string_view a, std::string_view b) {
  const std::size_t columns = b.size() + 1;
  std::vector<std::size_t> d((a.size() + 1) * columns);
  const auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return d[i * columns + j]; };
  for (std::size_t i = 0; i <= a.size(); ++i) at(i, 0) = i;
  for (std::size_t j = 0; j <= b.size(); ++j) at(0, j) = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = same_letter(a[i - 1], b[j - 1]) ? 0 : 1;
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
      if (i > 1 && j > 1 && same_letter(a[i - 1], b[j - 2]) && same_letter(a[i - 2], b[j - 1])) {
        at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
      }
    }
  }
  return at(a.size(), b.size());
}

std::size_t letters(std::string_view word) {
  const std::size_t dashes = std::min(word.find_first_not_of('-'), word.size());
  return word.size() - dashes;
}

}  // namespace

const char* nearest_word(std::string_view typed, std::span<const char* const> words) {
  const char* nearest = nullptr;
  std::size_t fewest = 0;
  bool tied = false;
  for (const char* word : words) {
    if (word == nullptr) continue;
    const std::size_t n = edits(typed, word);
    if (n * kLettersPerEdit > letters(word)) continue;
    if (nearest == nullptr || n < fewest) {
      nearest = word;
      fewest = n;
      tied = false;
    } else if (n == fewest) {
      tied = true;
    }
  }
  return tied ? nullptr : nearest;
}
