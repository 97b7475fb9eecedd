// The message of a fault an orbit reader finds at one line of its file.
#pragma once

#include <cstdarg>

// Writes "ERROR: WHAT at line LINE of file PATH" and a newline to standard
// error, WHAT being printf's formatting of `format` with `args`, cut at 511
// bytes; with `record` >= 0, "in record RECORD " comes before "at line".
void write_orbit_fault(const char* path, long long line, long long record, const char* format, va_list args);
