// What the orbit readers that read their file line by line (SP3, CPF) share:
// the reading of the lines and the end of the file.
#pragma once

#include <string_view>

#include "io/archive_line_reader.hpp"
#include "orbit/orbit_fault.hpp"
#include "orbit/orbit_text_lines.hpp"

// What a reader's handling of one line tells read_lines.
enum class LineOutcome {
  kNext,   // go on with the next line
  kEnd,    // the reader has read all it reads (an end record)
  kFault,  // the reader has written its fault
};

// Reads the file `path` line by line through ArchiveLineReader (plain or
// compressed, recognised by content), each line without its '\n' and a '\r'
// before it, and gives it to `line(text)` with `*line_number` set to its
// number, from 1, until the text ends or `line` returns kEnd or kFault.
// Returns 0 when the text ended or `line` returned kEnd; 1 when `line`
// returned kFault, or after writing "ERROR: Could not open file PATH" when
// the file cannot be opened, or "ERROR: Read error in file PATH after N
// lines: <libarchive's reason>" when its content cannot be read.
template <typename Line>
int read_lines(const char* path, long long* line_number, Line line) {
  ArchiveLineReader reader;
  if (!open_orbit_file(&reader, path)) return 1;
  std::string_view text;
  for (;;) {
    const OrbitLine next = next_orbit_line(&reader, path, line_number, &text);
    if (next == OrbitLine::kEnd) return 0;
    if (next == OrbitLine::kError) return 1;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);  // CRLF line ends
    switch (line(text)) {
      case LineOutcome::kNext:
        break;
      case LineOutcome::kEnd:
        return 0;
      case LineOutcome::kFault:
        return 1;
    }
  }
}

// The end of the reading of `path` in the format `name` ("SP3") after
// `lines` lines, whose reader read none of them (`begun` false) or did not
// meet its end record, `end` ("EOF line"), or else stored `records` records.
// Writes "ERROR: Empty file PATH: no NAME header" or "ERROR: File PATH ends
// after line N without its END (cut short?)" and returns 1 in the first two
// cases; otherwise writes "*** SUCCESS reading NAME file. RECORDS records\n"
// to standard output and returns 0.
int finish_lines(const char* path, long long lines, bool begun, bool ended, const char* name, const char* end,
                 int records);
