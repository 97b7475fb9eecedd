#include "orbit/orbit_lines.hpp"

#include <cstdio>

#include "io/archive_line_reader.hpp"
#include "orbit/orbit_fault.hpp"

int read_orbit_lines(const char* path, const std::function<int(std::string_view, long long)>& line, long long* lines) {
  *lines = 0;
  ArchiveLineReader reader;
  if (!open_orbit_file(&reader, path)) return 1;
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

int plain_fault(const std::string& message) {
  std::fprintf(stderr, "ERROR: %s\n", message.c_str());
  return 1;
}
