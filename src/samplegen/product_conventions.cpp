#include "product_conventions.hpp"

namespace samplegen {
namespace {

constexpr LeapSecondSpelling kSpellings[] = {
    {"space", "0000-00-00 00:00:00"},
    {"T", "0000-00-00T00:00:00"},
    {"underscore", "0000-00-00_00:00:00"},
    {"fraction", "0000-00-00T00:00:00.000000"},
};

}  // namespace

std::span<const LeapSecondSpelling> leap_second_spellings() { return kSpellings; }

const LeapSecondSpelling* find_leap_second_spelling(const std::string& name) {
  for (const LeapSecondSpelling& spelling : kSpellings) {
    if (name == spelling.name) return &spelling;
  }
  return nullptr;
}

}  // namespace samplegen
