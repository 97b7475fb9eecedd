#include "orbit/orbit_lines.hpp"

#include <cstdarg>
#include <cstdio>

#include "io/archive_line_reader.hpp"

int read_orbit_lines(const char* path, const std::function<int(std::string_view, long long)>& line, long long* lines) {
  *lines = 0;
  ArchiveLineReader reader;
  if (!reader.open(path)) {
    std::fprintf(stderr, "ERROR: Could not open file %s\n", path);
    return 1;
  }
  std::string_view text;
  for (;;) {
    const ArchiveLineReader::Status status = reader.next(&text);
    if (status == ArchiveLineReader::Status::kEnd) break;
    if (status == ArchiveLineReader::Status::kError) {
      std::fprintf(stderr, "ERROR: Read error in file %s after %lld lines: %s\n", path, *lines, reader.error().c_str());
      return 1;
    }
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);  // CRLF line ends
    if (line(text, ++*lines) != 0) return 1;
  }
  reader.close();
  return 0;
}

int vline_fault(long long line, const char* path, const char* format, va_list args) {
  char what[512];
  std::vsnprintf(what, sizeof what, format, args);
  std::fprintf(stderr, "ERROR: %s at line %lld of file %s\n", what, line, path);
  return 1;
}

int line_fault(long long line, const char* path, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vline_fault(line, path, format, args);
  va_end(args);
  return 1;
}

int plain_fault(const std::string& message) {
  std::fprintf(stderr, "ERROR: %s\n", message.c_str());
  return 1;
}
