/*
 * Adapts a callback taking numbered lines to read_lines.
 */
#include "orbit/orbit_lines.hpp"

#include "orbit/line_reading.hpp"

int read_orbit_lines(const char* path, const std::function<int(std::string_view, long long)>& line, long long* lines) {
  *lines = 0;
  return read_lines(path, lines, [&](std::string_view text) {
    // read_lines has already counted this line, so numbers start at 1.
    return line(text, *lines) != 0 ? LineOutcome::kFault : LineOutcome::kNext;
  });
}
