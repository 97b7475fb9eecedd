#include "orbit/posvek_record.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace {

// pos_vek positions are in kilometres; the orbit table holds metres.
constexpr double kMetresPerKilometre = 1000.0;

// isspace() of the C locale, in which the tool runs (it never sets another):
// ' ', '\t', '\n', '\v', '\f' and '\r', without a library call per character.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Numbers are read with std::from_chars when it takes the whole field: it
// accepts a subset of what strtol/strtod accept (no '+', no hexadecimal
// prefix, no leading blanks) and, for those, gives the same correctly
// rounded value, some ten times faster than strtod. Anything else, and a
// value out of range, goes to strtol/strtod, so that every field reads as
// it always has.
template <typename T>
bool from_chars_whole(std::string_view word, T* out) {
  const char* const end = word.data() + word.size();
  const std::from_chars_result r = std::from_chars(word.data(), end, *out);
  return r.ec == std::errc{} && r.ptr == end;
}

// A field as a NUL-terminated copy, so that strtol/strtod stop at its end
// and a NUL byte inside the field is seen as a character that is left over.
bool parse_int32(std::string_view word, std::int32_t* out) {
  if (from_chars_whole(word, out)) return true;
  const std::string text(word);
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || end != text.c_str() + text.size() || errno == ERANGE) return false;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    return false;
  *out = static_cast<std::int32_t>(value);
  return true;
}

bool parse_finite(std::string_view word, double* out) {
  double fast;
  if (from_chars_whole(word, &fast) && std::isfinite(fast)) {
    *out = fast;
    return true;
  }
  const std::string text(word);
  char* end = nullptr;
  // An underflow (ERANGE with a tiny result) is accepted; an overflow gives
  // HUGE_VAL, which the finiteness test rejects together with inf and nan.
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || end != text.c_str() + text.size() || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

// The powers of ten that a double holds exactly: 10^22 < 2^53 * 2^22 is the
// largest (5^22 < 2^53).
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPowerOfTen = 22;
// The largest integer below which every integer is a double: 2^53.
constexpr std::uint64_t kMaxExactInteger = std::uint64_t{1} << 53;
// More decimal digits than this might overflow the 64-bit accumulator.
constexpr int kMaxAccumulatedDigits = 19;

// Reads the run of digits '0' to '9' at p (none or more, up to `end`) into
// *mantissa, each digit appended (*mantissa * 10 + digit, wrapping past 2^64,
// which the callers refuse by the count of digits), and returns its end.
const char* read_digits(const char* p, const char* end, std::uint64_t* mantissa) {
  std::uint64_t m = *mantissa;
  for (; p != end; ++p) {
    // One comparison a character: below '0' wraps to a large value.
    const unsigned digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
    if (digit > 9) break;
    m = m * 10 + digit;
  }
  *mantissa = m;
  return p;
}

// Reads a plain decimal number "[-]DIGITS[.DIGITS]" at p, the spelling of
// every pos_vek file, when it is exactly one correctly rounded division
// (W. D. Clinger, "How to read floating point numbers accurately", 1990):
// its digits, the point removed, form an integer M <= 2^53 and it has k <=
// 22 decimals, so that M and 10^k are doubles exactly and M / 10^k, one IEEE
// operation, is the double nearest the decimal, as strtod gives it (the sign
// is exact too). Some 10 instructions a digit and 50 more a number (callgrind,
// on a day's pos_vek file, whose numbers have 13 digits or so).
// Returns the end of the number, or null when the spelling is any other (the
// caller then reads it the general way), `out` untouched.
const char* read_plain_decimal(const char* p, const char* end, double* out) {
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  std::uint64_t mantissa = 0;
  const char* q = read_digits(p, end, &mantissa);
  if (q == p) return nullptr;
  int digits = static_cast<int>(q - p), decimals = 0;
  if (q != end && *q == '.') {
    const char* const first_decimal = ++q;
    q = read_digits(q, end, &mantissa);
    decimals = static_cast<int>(q - first_decimal);
    if (decimals == 0) return nullptr;
    digits += decimals;
  }
  if (digits > kMaxAccumulatedDigits || mantissa > kMaxExactInteger || decimals > kMaxExactPowerOfTen) return nullptr;
  const double value = static_cast<double>(mantissa) / kExactPowersOfTen[decimals];
  *out = negative ? -value : value;
  return q;
}

// More digits than this might not fit a 32-bit integer (10^9 - 1 does).
constexpr int kMaxInt32Digits = 9;

// Reads a plain integer "[-]DIGITS" of at most nine digits at p, the
// spelling of every pos_vek file's seconds, exactly as std::from_chars reads
// it, in a third of its instructions. Returns the end of the number, or null
// for any other spelling (the caller then reads it the general way), `out`
// untouched.
const char* read_plain_integer(const char* p, const char* end, std::int32_t* out) {
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  std::uint64_t magnitude = 0;
  const char* const q = read_digits(p, end, &magnitude);
  if (q == p || q - p > kMaxInt32Digits) return nullptr;
  const auto value = static_cast<std::int32_t>(magnitude);
  *out = negative ? -value : value;
  return q;
}

// Reads the number at the start of the rest of the line [*p, end), after
// any white space, into `out` and moves *p past its field. The common case
// costs one from_chars: a number that ends at white space or at the line's
// end is its whole field (a number has no white space in it). Otherwise the
// field is cut out and read as above. False when the line has no further
// field or the field is no valid number.
template <typename T>
bool next_number(const char** p, const char* end, T* out) {
  const char* q = *p;
  while (q != end && is_space(*q)) ++q;
  if (q == end) return false;
  const char* plain_end;
  if constexpr (std::is_floating_point_v<T>)
    plain_end = read_plain_decimal(q, end, out);
  else
    plain_end = read_plain_integer(q, end, out);
  if (plain_end != nullptr && (plain_end == end || is_space(*plain_end))) {
    *p = plain_end;
    return true;
  }
  const std::from_chars_result r = std::from_chars(q, end, *out);
  bool finite = true;
  if constexpr (std::is_floating_point_v<T>) finite = std::isfinite(*out);
  if (r.ec == std::errc{} && (r.ptr == end || is_space(*r.ptr)) && finite) {
    *p = r.ptr;
    return true;
  }
  const char* field_end = q;
  while (field_end != end && !is_space(*field_end)) ++field_end;
  *p = field_end;
  const std::string_view word(q, static_cast<std::size_t>(field_end - q));
  if constexpr (std::is_floating_point_v<T>)
    return parse_finite(word, out);
  else
    return parse_int32(word, out);
}

// Eight characters at a time: one 64-bit word.
constexpr std::size_t kWordChars = 8;
constexpr std::uint64_t kEachByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;
// White space is ' ' (0x20) or below it, '\t' to '\r'.
constexpr std::uint64_t kAboveSpace = 0x21;

// The end of the word at p: the first white space at or after it, or `end`.
// Eight characters are passed over at once while all of them are printable
// ASCII above ' ' (a byte below 0x21 borrows in the subtraction and sets its
// high bit, a byte from 0x80 has it set already); the word's end is then
// found a character at a time, among the eight where one is not so. The
// date and time words are 26 of a pos_vek line's 90 characters.
const char* word_end(const char* p, const char* end) {
  while (static_cast<std::size_t>(end - p) >= kWordChars) {
    std::uint64_t chars;
    std::memcpy(&chars, p, sizeof chars);
    if (((chars - kAboveSpace * kEachByte) | chars) & kHighBits) break;
    p += kWordChars;
  }
  while (p != end && !is_space(*p)) ++p;
  return p;
}

}  // namespace

PosvekLine parse_posvek_line(std::string_view line, PosvekRecord* record) {
  // The two words of the date and time are skipped, then the five numbers
  // are read where they stand, with no pass that splits the line first.
  const char* p = line.data();
  const char* const end = p + line.size();
  for (int word = 0; word < 2; ++word) {
    while (p != end && is_space(*p)) ++p;
    if (p == end) return word == 0 ? PosvekLine::kBlank : PosvekLine::kInvalid;
    p = word_end(p, end);
  }
  std::int32_t seconds;
  double fraction, x_km, y_km, z_km;
  if (!next_number(&p, end, &seconds) || !next_number(&p, end, &fraction) || !next_number(&p, end, &x_km) ||
      !next_number(&p, end, &y_km) || !next_number(&p, end, &z_km))
    return PosvekLine::kInvalid;

  const PosvekRecord r{static_cast<double>(seconds) + fraction, x_km * kMetresPerKilometre,
                       y_km * kMetresPerKilometre, z_km * kMetresPerKilometre};
  // A kilometre value near the largest double has no finite metre value.
  if (!std::isfinite(r.t) || !std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z))
    return PosvekLine::kInvalid;
  *record = r;
  return PosvekLine::kRecord;
}
