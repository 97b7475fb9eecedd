// What the line-by-line orbit readers share: reading a file's lines,
// compressed or not, with the faults of opening and reading it told once,
// and the messages of a fault at a line.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>

// Reads the text of `path` (plain, or compressed as ArchiveLineReader
// unpacks it) line by line, each line without its line end (a CR before the
// LF dropped too), and calls `line(text, number)` with the line's number
// from 1 until it returns nonzero. Writes "ERROR: Could not open file F"
// when the file cannot be opened and "ERROR: Read error in file F after N
// lines: <libarchive's description>" when its text cannot be read.
// Returns 0 at the end of the text, 1 after either fault or when `line`
// returned nonzero; `*lines` (not null) is the number of lines given to
// `line`.
int read_orbit_lines(const char* path, const std::function<int(std::string_view, long long)>& line, long long* lines);

// Writes "ERROR: <what> at line `line` of file `path`" and a line end to
// standard error, <what> being printf's formatting of `format` with its
// arguments (at most 511 characters kept). Returns 1, a reader's status of
// failure.
[[gnu::format(printf, 3, 4)]] int line_fault(long long line, const char* path, const char* format, ...);
// The same with the arguments as a va_list (for a reader's own formatting
// member).
[[gnu::format(printf, 3, 0)]] int vline_fault(long long line, const char* path, const char* format, va_list args);

// Writes "ERROR: <message>" and a line end to standard error (a message
// that names the file itself). Returns 1.
int plain_fault(const std::string& message);
