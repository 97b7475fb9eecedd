// Fast fixed-point formatting of numbers, byte-identical to printf.
#pragma once

#include <cstdint>

// Largest precision format_fixed supports.
inline constexpr int kFixedMaxPrecision = 9;

// Writes `value` as snprintf's "%<width>.<precision>f" does in the C locale
// (right-aligned, rounded to nearest with ties to even on the exact binary
// value, "-" for every negative value including -0.0 and values that round
// to zero, "nan"/"-nan"/"inf"/"-inf"), without a terminating NUL.
// out: room for max(width, digits needed) characters; a finite value needs
// at most 310 + precision characters. precision: 0..kFixedMaxPrecision.
// Returns the position after the last character written.
char* format_fixed(char* out, double value, int width, int precision);

// Writes `value` as snprintf's "%<width>d" does. out: room for max(width, 11)
// characters. Returns the position after the last character written.
char* format_int(char* out, std::int32_t value, int width);
