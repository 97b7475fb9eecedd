/*
 * Formats the orbit readers' fault messages and writes them to standard error.
 */
#include "orbit/orbit_fault.hpp"

#include <cstdio>

void write_orbit_fault(const char* path, long long line, long long record, const char* format, va_list args) {
  char what[512];
  std::vsnprintf(what, sizeof what, format, args);
  // Zero is a valid record number; only a negative one drops the record part.
  if (record >= 0)
    std::fprintf(stderr, "ERROR: %s in record %lld at line %lld of file %s\n", what, record, line, path);
  else
    std::fprintf(stderr, "ERROR: %s at line %lld of file %s\n", what, line, path);
}

int plain_fault(const std::string& message) {
  std::fprintf(stderr, "ERROR: %s\n", message.c_str());
  return 1;
}
