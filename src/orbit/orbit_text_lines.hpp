// The next line of a text orbit file (SP3, the KVN form of OEM), with the
// read error every text reader reports alike.
#pragma once

#include <cstdio>
#include <string_view>

#include "io/archive_line_reader.hpp"

// What next_orbit_line came to.
enum class OrbitLine { kLine, kEnd, kError };

// The next line of `reader` (open on the file `path`) into `*line`, with
// `*line_number` (the lines read so far) counting it: kLine. kEnd at the end
// of the text. kError after "ERROR: Read error in file F after N lines:
// <reason>" on standard error when the content cannot be read.
inline OrbitLine next_orbit_line(ArchiveLineReader* reader, const char* path, long long* line_number,
                                 std::string_view* line) {
  switch (reader->next(line)) {
    case ArchiveLineReader::Status::kLine:
      ++*line_number;
      return OrbitLine::kLine;
    case ArchiveLineReader::Status::kEnd:
      return OrbitLine::kEnd;
    case ArchiveLineReader::Status::kError:
      break;
  }
  std::fprintf(stderr, "ERROR: Read error in file %s after %lld lines: %s\n", path, *line_number,
               reader->error().c_str());
  return OrbitLine::kError;
}
