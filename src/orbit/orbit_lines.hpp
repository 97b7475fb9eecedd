// What the line-by-line orbit readers share besides their fault messages
// (orbit_fault.hpp): reading a file's lines, compressed or not, with the
// faults of opening and reading it told once.
#pragma once

#include <functional>
#include <string_view>

#include "orbit/orbit_fault.hpp"

// Reads the text of `path` (plain, or compressed as ArchiveLineReader
// unpacks it) line by line, each line without its line end (a CR before the
// LF dropped too), and calls `line(text, number)` with the line's number
// from 1 until it returns nonzero. Writes "ERROR: Could not open file F"
// (open_orbit_file) when the file cannot be opened and "ERROR: Read error
// in file F after N lines: <libarchive's description>" when its text cannot
// be read. Returns 0 at the end of the text, 1 after either fault or when
// `line` returned nonzero; `*lines` (not null) is the number of lines given
// to `line`.
int read_orbit_lines(const char* path, const std::function<int(std::string_view, long long)>& line, long long* lines);
