#include "report/report_row.hpp"

#include <cstring>

#include "io/text_buffer.hpp"
#include "report/format_fixed.hpp"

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

void write_report_row(TextBuffer& out, const ReportRow& row) {
  char* p = format_int(out.room(kMaxRowLength), row.index, kIndexWidth);
  p = format_fixed<kTimeWidth, kMicroPrecision>(separator(p), row.ttai);
  p = format_fixed<kAngleWidth, kMicroPrecision>(separator(p), row.product_latitude);
  p = format_fixed<kAngleWidth, kMicroPrecision>(separator(p), row.product_longitude);
  p = format_fixed<kHeightWidth, kMilliPrecision>(separator(p), row.product_altitude);
  p = format_fixed<kAngleWidth, kMicroPrecision>(separator(p), row.orbit_latitude);
  p = format_fixed<kAngleWidth, kMicroPrecision>(separator(p), row.orbit_longitude);
  p = format_fixed<kHeightWidth, kMilliPrecision>(separator(p), row.orbit_height);
  p = format_fixed<kMetresWidth, kMicroPrecision>(separator(p), row.altitude_difference);
  p = format_fixed<kMetresWidth, kMicroPrecision>(separator(p), row.ssha);
  p = format_fixed<kMetresWidth, kMicroPrecision>(separator(p), row.corrected_ssha);
  *p++ = '\n';
  out.commit(p);
}

void write_warning(TextBuffer& out, const char* text, double ttai) {
  const std::size_t length = std::strlen(text);
  char* p = out.room(length + kWidestNumber + 1);
  std::memcpy(p, text, length);
  p = format_fixed<0, kMicroPrecision>(p + length, ttai);  // "%f": no width, six decimals
  *p++ = '\n';
  out.commit(p);
}
