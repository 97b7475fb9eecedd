// Fast fixed-point formatting of numbers, byte-identical to printf.
//
// A finite double is m * 2^e exactly, with m an integer below 2^53. Its value
// scaled by 10^p is m * 10^p * 2^e; for the magnitudes of a report (integer
// part below 10^15) this is an integer times a power of two that fits in 128
// bits, so rounding it to an integer is an exact addition and shift: the
// same correctly rounded result (ties to even) that glibc's printf
// computes with its arbitrary-precision arithmetic. Larger values, and NaN
// and infinities, are left to snprintf.
//
// The formatter is a template on the column's width and precision: every
// copy and fill then has a size known when compiling, and splitting the
// scaled value divides by constants.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

// Largest precision format_fixed supports: the fraction digits fit one
// eight-digit block.
inline constexpr int kFixedMaxPrecision = 8;

namespace format_fixed_detail {

using u128 = unsigned __int128;

inline constexpr std::uint64_t kPow10[kFixedMaxPrecision + 1] = {1,      10,      100,      1000,     10000,
                                                                 100000, 1000000, 10000000, 100000000};

// Significand bits of a double, without the implicit leading one.
inline constexpr int kFractionBits = 52;
inline constexpr int kExponentBias = 1075;  // 1023 + 52: the exponent of the integer significand
inline constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;
inline constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << kFractionBits;

// Scaled values at or above this leave the fast path: they no longer fit
// one 64-bit number.
inline constexpr std::uint64_t kScaledLimit = 10000000000000000000ULL;  // 1e19
// Integer parts at or above this leave the fast path: it writes the integer
// digits in two eight-digit blocks and needs a blank before them for the sign.
inline constexpr std::uint64_t kIntegerLimit = 1000000000000000ULL;  // 1e15
inline constexpr std::uint32_t kEightDigits = 100000000;              // 1e8
inline constexpr int kBlockDigits = 8;
inline constexpr std::uint64_t kZeroDigits = 0x3030303030303030ULL;  // "00000000"

// The eight decimal digits of v < 10^8, zero-padded, as eight ASCII
// characters in one 64-bit word, the first digit in the lowest byte (the
// order in which a little-endian store writes them). Each step splits every
// lane of the word at once: halves by 10^4, quarters by 100, then digits by
// 10, the divisions done as multiply-and-shift, exact for the lanes' ranges
// (x * 10486 >> 20 = x / 100 for x < 10^4, x * 103 >> 10 = x / 10 for x < 100).
// The eight characters are stored at once.
inline std::uint64_t eight_digits(std::uint32_t v) {
  std::uint64_t x = (v / 10000) | (static_cast<std::uint64_t>(v % 10000) << 32);  // 32-bit lanes: abcd, efgh
  const std::uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007FULL;
  x = hundreds | ((x - hundreds * 100) << 16);  // 16-bit lanes: ab, cd, ef, gh
  const std::uint64_t tens = ((x * 103) >> 10) & 0x000F000F000F000FULL;
  x = tens | ((x - tens * 10) << 8);  // bytes: a, b, c, d, e, f, g, h
  return x + kZeroDigits;  // + '0' in every byte
}

// Eight decimal digits of v < 10^8, zero-padded, at out.
inline void put_eight_digits(char* out, std::uint32_t v) {
  const std::uint64_t text = eight_digits(v);
  std::memcpy(out, &text, sizeof text);
}

// Number of decimal digits of v (1 for 0).
inline int digit_count(std::uint64_t v) {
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

// The scaled magnitude round(|value| * 10^precision), ties to even, when it
// is finite and below kScaledLimit; false otherwise.
template <int kPrecision>
bool scaled_magnitude(double value, std::uint64_t* scaled) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> kFractionBits) & 0x7ff);
  const std::uint64_t fraction = bits & kFractionMask;
  // Subnormals have no hidden bit and the smallest exponent. NaN and the
  // infinities have the largest, far beyond the limit below.
  const std::uint64_t m = biased == 0 ? fraction : fraction | kHiddenBit;
  const int e = (biased == 0 ? 1 : biased) - kExponentBias;
  const u128 product = static_cast<u128>(m) * kPow10[kPrecision];  // below 2^80: exact
  u128 q;
  if (e >= 0) {
    if (e > 40) return false;  // at least 2^92: far beyond the fast range
    q = product << e;
  } else {
    const int s = -e;
    if (s >= 100) {
      // product < 2^80 is below half of 2^s: rounds to zero.
      q = 0;
    } else {
      // Round to nearest, an exact tie to the even neighbour, without a
      // branch (the digits past the last one printed are random): with
      // product = Q 2^s + R, adding 2^(s-1) - 1 carries into Q exactly when
      // R > 2^(s-1), and adding Q's parity as well carries at R = 2^(s-1)
      // exactly when Q is odd.
      const u128 half_less_one = (static_cast<u128>(1) << (s - 1)) - 1;
      q = (product + half_less_one + ((product >> s) & 1)) >> s;
    }
  }
  if (q >= kScaledLimit) return false;
  *scaled = static_cast<std::uint64_t>(q);
  return true;
}

// The slow path: snprintf's "%*.*f" of `value` at out, without the NUL.
// Returns the position after the last character written.
char* format_with_snprintf(char* out, double value, int width, int precision);

}  // namespace format_fixed_detail

// Writes `value` as snprintf's "%<kWidth>.<kPrecision>f" does in the C locale
// (right-aligned, rounded to nearest with ties to even on the exact binary
// value, "-" for every negative value including -0.0 and values that round
// to zero, "nan"/"-nan"/"inf"/"-inf"), without a terminating NUL.
// out: room for max(kWidth, digits needed) characters; a finite value needs
// at most 310 + kPrecision characters. Returns the position after the last
// character written.
template <int kWidth, int kPrecision>
char* format_fixed(char* out, double value) {
  using namespace format_fixed_detail;
  static_assert(kPrecision >= 0 && kPrecision <= kFixedMaxPrecision);
  static_assert(std::endian::native == std::endian::little, "digit words are laid out for little-endian stores");
  std::uint64_t scaled;
  if (!scaled_magnitude<kPrecision>(value, &scaled)) return format_with_snprintf(out, value, kWidth, kPrecision);
  const std::uint64_t integer = scaled / kPow10[kPrecision];  // division by a constant: a multiply
  if (integer >= kIntegerLimit) return format_with_snprintf(out, value, kWidth, kPrecision);

  // The text is built right-aligned in `field`, which starts as blanks and
  // is wide enough for the column and for one eight-character store before
  // the widest fast-path text (sign, 15 digits, point and fraction).
  constexpr int kTail = kPrecision > 0 ? 1 + kPrecision : 0;  // point and fraction digits
  constexpr int kFieldLength = std::max(kWidth, 3 * kBlockDigits + kTail);
  char field[kFieldLength];
  std::memset(field, ' ', kFieldLength);
  char* const end = field + kFieldLength;
  char* const point = end - kTail;  // where the integer digits end
  if constexpr (kPrecision > 0) {
    // The block's leading zeros land before the point and are overwritten by it and the integer digits.
    put_eight_digits(end - kBlockDigits, static_cast<std::uint32_t>(scaled % kPow10[kPrecision]));
    *point = '.';
  }
  put_eight_digits(point - kBlockDigits, static_cast<std::uint32_t>(integer % kEightDigits));
  if (integer >= kEightDigits) {
    put_eight_digits(point - 2 * kBlockDigits, static_cast<std::uint32_t>(integer / kEightDigits));
  }
  const int integer_digits = digit_count(integer);  // a value below 1 still shows its "0"
  char* first = point - integer_digits;
  // The blocks' zeros before the first digit are fewer than eight: one store blanks them.
  std::memcpy(first - kBlockDigits, "        ", kBlockDigits);
  // printf shows "-0.000" for -0.0 and tiny negatives. The blank before the
  // first digit is overwritten either way: no branch on the sign, which is
  // random for differences.
  const bool negative = std::signbit(value);
  first -= negative;
  *first = negative ? '-' : *first;

  const int length = static_cast<int>(end - first);
  if (length <= kWidth) {
    std::memcpy(out, end - kWidth, kWidth);  // fixed size: the usual case
    return out + kWidth;
  }
  std::memcpy(out, first, static_cast<std::size_t>(length));  // wider than the column, or no width
  return out + length;
}

// Writes `value` as snprintf's "%<width>d" does. out: room for max(width, 11)
// characters. Returns the position after the last character written.
char* format_int(char* out, std::int32_t value, int width);
