// Exact fixed-point formatting.
//
// A finite double is m * 2^e exactly, with m an integer below 2^53. Its value
// scaled by 10^p is m * 10^p * 2^e; for the magnitudes of a report (below
// 2^54 after scaling, about 1.8e10 at p = 6) this is an integer times a
// power of two that fits in 128 bits, so rounding it to an integer is an
// exact shift with a remainder test: the same correctly rounded result
// (ties to even) that glibc's printf computes with its arbitrary-precision
// arithmetic. Larger values, and NaN and infinities, are left to snprintf.
#include "product/format_fixed.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using u128 = unsigned __int128;

constexpr std::uint64_t kPow10[kFixedMaxPrecision + 1] = {1,      10,      100,      1000,      10000,
                                                          100000, 1000000, 10000000, 100000000, 1000000000};

// Significand bits of a double, without the implicit leading one.
constexpr int kFractionBits = 52;
constexpr int kExponentBias = 1075;  // 1023 + 52: the exponent of the integer significand
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;
constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << kFractionBits;

// Scaled values at or above this go to snprintf: the integer part then has
// more than the 19 digits of one 64-bit number.
constexpr std::uint64_t kFastLimit = 10000000000000000000ULL;  // 1e19

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Eight decimal digits of v < 10^8, zero-padded, at out. The four pairs
// come from independent divisions, so they do not wait on one another.
void put_eight_digits(char* out, std::uint32_t v) {
  const std::uint32_t high = v / 10000;
  const std::uint32_t low = v % 10000;
  std::memcpy(out + 0, kDigitPairs + 2 * (high / 100), 2);
  std::memcpy(out + 2, kDigitPairs + 2 * (high % 100), 2);
  std::memcpy(out + 4, kDigitPairs + 2 * (low / 100), 2);
  std::memcpy(out + 6, kDigitPairs + 2 * (low % 100), 2);
}

// Room for every digit of a 64-bit number (20), in whole blocks of eight.
constexpr int kDigitBufferLength = 24;
constexpr std::uint32_t kEightDigits = 100000000;

// The last `count` digits of v, zero-padded, ending at the end of the
// kDigitBufferLength characters at out: only the eight-digit blocks that
// hold them are converted (a latitude needs one, an epoch two).
void put_last_digits(char* out, std::uint64_t v, int count) {
  put_eight_digits(out + 16, static_cast<std::uint32_t>(v % kEightDigits));
  if (count <= 8) return;
  v /= kEightDigits;
  put_eight_digits(out + 8, static_cast<std::uint32_t>(v % kEightDigits));
  if (count <= 16) return;
  put_eight_digits(out, static_cast<std::uint32_t>(v / kEightDigits));  // below 1845
}

// Number of decimal digits of v (1 for 0).
int digit_count(std::uint64_t v) {
  static constexpr std::uint64_t kPowers[] = {1,
                                              10,
                                              100,
                                              1000,
                                              10000,
                                              100000,
                                              1000000,
                                              10000000,
                                              100000000,
                                              1000000000,
                                              10000000000,
                                              100000000000,
                                              1000000000000,
                                              10000000000000,
                                              100000000000000,
                                              1000000000000000,
                                              10000000000000000,
                                              100000000000000000,
                                              1000000000000000000,
                                              10000000000000000000ULL};
  // log10(2) ~ 1233 / 4096: a first guess from the bit length, one below or exact.
  const int guess = (std::bit_width(v | 1) * 1233) >> 12;
  return guess + ((v | 1) >= kPowers[guess]);  // v | 1: 0 has one digit too
}

// Pads `text` of `length` characters on the left to `width` at `out`.
char* pad_copy(char* out, const char* text, int length, int width) {
  for (int i = length; i < width; ++i) *out++ = ' ';
  std::memcpy(out, text, static_cast<std::size_t>(length));
  return out + length;
}

char* format_with_snprintf(char* out, double value, int width, int precision) {
  char text[400];
  const int length = std::snprintf(text, sizeof text, "%.*f", precision, value);
  return pad_copy(out, text, length, width);
}

// The scaled magnitude round(|value| * 10^precision), ties to even, when it
// is below kFastLimit; false otherwise.
bool scaled_magnitude(double value, int precision, std::uint64_t* scaled) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> kFractionBits) & 0x7ff);
  const std::uint64_t fraction = bits & kFractionMask;
  // Subnormals have no hidden bit and the smallest exponent.
  const std::uint64_t m = biased == 0 ? fraction : fraction | kHiddenBit;
  const int e = (biased == 0 ? 1 : biased) - kExponentBias;
  const u128 product = static_cast<u128>(m) * kPow10[precision];  // below 2^83: exact
  u128 q;
  if (e >= 0) {
    if (e > 40) return false;  // at least 2^93: far beyond the fast range
    q = product << e;
  } else {
    const int s = -e;
    if (s >= 100) {
      // product < 2^83 is below half of 2^s: rounds to zero.
      q = 0;
    } else {
      q = product >> s;
      const u128 remainder = product - (q << s);
      const u128 half = static_cast<u128>(1) << (s - 1);
      // Round to nearest; an exact tie goes to the even neighbour.
      if (remainder > half || (remainder == half && (q & 1) != 0)) ++q;
    }
  }
  if (q >= kFastLimit) return false;
  *scaled = static_cast<std::uint64_t>(q);
  return true;
}

// The fixed-point digits for a compile-time precision, so that splitting the
// scaled value into integer and fraction divides by a constant (a multiply)
// rather than by a table entry (a hardware division).
template <int kPrecision>
char* format_fixed_at(char* out, double value, int width) {
  std::uint64_t scaled;
  if (!std::isfinite(value) || !scaled_magnitude(value, kPrecision, &scaled))
    return format_with_snprintf(out, value, width, kPrecision);

  // One conversion for the integer and fraction digits together; a value
  // below 1 still shows its "0" before the point.
  const int total = std::max(digit_count(scaled), kPrecision + 1);
  char digits[kDigitBufferLength];
  put_last_digits(digits, scaled, total);
  const int integer_digits = total - kPrecision;
  const bool negative = std::signbit(value);  // printf shows "-0.000" for -0.0 and tiny negatives
  const int length = negative + integer_digits + (kPrecision > 0 ? 1 + kPrecision : 0);
  for (int i = length; i < width; ++i) *out++ = ' ';
  if (negative) *out++ = '-';
  const char* first = digits + kDigitBufferLength - total;
  std::memcpy(out, first, static_cast<std::size_t>(integer_digits));
  out += integer_digits;
  if constexpr (kPrecision > 0) {
    *out++ = '.';
    std::memcpy(out, first + integer_digits, kPrecision);
    out += kPrecision;
  }
  return out;
}

}  // namespace

char* format_fixed(char* out, double value, int width, int precision) {
  switch (precision) {
    case 0: return format_fixed_at<0>(out, value, width);
    case 1: return format_fixed_at<1>(out, value, width);
    case 2: return format_fixed_at<2>(out, value, width);
    case 3: return format_fixed_at<3>(out, value, width);
    case 4: return format_fixed_at<4>(out, value, width);
    case 5: return format_fixed_at<5>(out, value, width);
    case 6: return format_fixed_at<6>(out, value, width);
    case 7: return format_fixed_at<7>(out, value, width);
    case 8: return format_fixed_at<8>(out, value, width);
    default: return format_fixed_at<9>(out, value, width);
  }
}

char* format_int(char* out, std::int32_t value, int width) {
  // Magnitude in 64 bits, so that the most negative 32-bit value has one.
  const bool negative = value < 0;
  const std::uint64_t magnitude = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
  const int digits = digit_count(magnitude);
  for (int i = negative + digits; i < width; ++i) *out++ = ' ';
  if (negative) *out++ = '-';
  char text[kDigitBufferLength];
  put_last_digits(text, magnitude, digits);
  std::memcpy(out, text + kDigitBufferLength - digits, static_cast<std::size_t>(digits));
  return out + digits;
}
