// Fixed-width runs of decimal digits, as the orbit formats write their
// dates and times ("2023-08-23T12:32:16", "22-JUL-2002 21:55:28").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The `width` characters of `text` from `at` (which must lie inside it) as
// a number; false, `out` untouched, when one of them is no digit.
inline bool fixed_digits(std::string_view text, std::size_t at, std::size_t width, std::int32_t* out) {
  std::int32_t value = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  *out = value;
  return true;
}
