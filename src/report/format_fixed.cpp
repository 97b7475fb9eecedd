// The out-of-line parts of the fixed-point formatter: the slow path for
// values the fast path does not take, and integers.
#include "report/format_fixed.hpp"

#include <cstdio>

namespace format_fixed_detail {

char* format_with_snprintf(char* out, double value, int width, int precision) {
  char text[400];  // the widest double, 1.8e308, takes 310 characters before the fraction
  const int length = std::snprintf(text, sizeof text, "%*.*f", width, precision, value);
  std::memcpy(out, text, static_cast<std::size_t>(length));
  return out + length;
}

}  // namespace format_fixed_detail

char* format_int(char* out, std::int32_t value, int width) {
  using namespace format_fixed_detail;
  // Magnitude in 64 bits, so that the most negative 32-bit value has one.
  const bool negative = value < 0;
  const std::uint64_t magnitude = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
  const int digits = digit_count(magnitude);  // at most 10
  for (int i = negative + digits; i < width; ++i) *out++ = ' ';
  if (negative) *out++ = '-';
  char text[2 * kBlockDigits];
  put_eight_digits(text, static_cast<std::uint32_t>(magnitude / kEightDigits));
  put_eight_digits(text + kBlockDigits, static_cast<std::uint32_t>(magnitude % kEightDigits));
  std::memcpy(out, text + 2 * kBlockDigits - digits, static_cast<std::size_t>(digits));
  return out + digits;
}
