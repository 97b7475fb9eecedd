// The messages of an orbit reader that cannot open its file or finds a
// fault at one line of it.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

// Writes "ERROR: WHAT at line LINE of file PATH" and a newline to standard
// error, WHAT being printf's formatting of `format` with `args`, cut at 511
// bytes; with `record` >= 0, "in record RECORD " comes before "at line".
void write_orbit_fault(const char* path, long long line, long long record, const char* format, va_list args);

// Writes "ERROR: <message>" and a line end to standard error (a message
// that names the file itself). Returns 1, a reader's status of failure.
int plain_fault(const std::string& message);

// Opens `reader` (an io/ reader of plain or compressed files: its open(path)
// returns false when it cannot) on `path`; when it cannot, writes "ERROR:
// Could not open file PATH" and a newline to standard error and returns false.
template <typename Reader>
bool open_orbit_file(Reader* reader, const char* path) {
  if (reader->open(path)) return true;
  std::fprintf(stderr, "ERROR: Could not open file %s\n", path);
  return false;
}
