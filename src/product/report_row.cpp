#include "product/report_row.hpp"

#include <cstdio>

#include "product/format_fixed.hpp"

namespace {

// Column widths and precisions of
// "%6d  %18.6f  %12.6f  %12.6f  %15.3f  %12.6f  %12.6f  %15.3f  %12.6f  %12.6f  %12.6f\n".
constexpr int kIndexWidth = 6;
constexpr int kTimeWidth = 18;
constexpr int kAngleWidth = 12;
constexpr int kHeightWidth = 15;
constexpr int kMetresWidth = 12;
constexpr int kMicroPrecision = 6;  // degrees, seconds and metres to six decimals
constexpr int kMilliPrecision = 3;  // heights to the millimetre

// Longest possible row: every column at its widest (a double printed with
// "%.6f" takes at most 1 + 309 + 1 + 6 characters), separators and line end.
constexpr int kWidestNumber = 1 + 309 + 1 + kMicroPrecision;
constexpr int kMaxRowLength = 11 + 10 * (2 + kWidestNumber) + 1;

char* separator(char* out) {
  out[0] = ' ';
  out[1] = ' ';
  return out + 2;
}

}  // namespace

void write_report_row(const ReportRow& row) {
  char line[kMaxRowLength];
  char* p = format_int(line, row.index, kIndexWidth);
  p = format_fixed(separator(p), row.ttai, kTimeWidth, kMicroPrecision);
  p = format_fixed(separator(p), row.product_latitude, kAngleWidth, kMicroPrecision);
  p = format_fixed(separator(p), row.product_longitude, kAngleWidth, kMicroPrecision);
  p = format_fixed(separator(p), row.product_altitude, kHeightWidth, kMilliPrecision);
  p = format_fixed(separator(p), row.orbit_latitude, kAngleWidth, kMicroPrecision);
  p = format_fixed(separator(p), row.orbit_longitude, kAngleWidth, kMicroPrecision);
  p = format_fixed(separator(p), row.orbit_height, kHeightWidth, kMilliPrecision);
  p = format_fixed(separator(p), row.altitude_difference, kMetresWidth, kMicroPrecision);
  p = format_fixed(separator(p), row.ssha, kMetresWidth, kMicroPrecision);
  p = format_fixed(separator(p), row.corrected_ssha, kMetresWidth, kMicroPrecision);
  *p++ = '\n';
  // Errors are sticky on the stream and are checked once after the final line.
  fwrite_unlocked(line, 1, static_cast<std::size_t>(p - line), stdout);
}

void write_warning(const char* text, double ttai) {
  fputs_unlocked(text, stdout);
  // "%f": no width, six decimals.
  char number[kWidestNumber + 1];
  char* end = format_fixed(number, ttai, 0, kMicroPrecision);
  *end++ = '\n';
  fwrite_unlocked(number, 1, static_cast<std::size_t>(end - number), stdout);
}
