#include "orbit/readposvekfile.hpp"

#include <cstdio>

#include "io/text_line_reader.hpp"
#include "orbit/posvek_record.hpp"

int readposvekfile(OrbitTable* orbit, const char* path, std::int32_t maxrecords, PosvekFault* fault) {
  orbit->clear();
  PosvekFault ignored;
  if (fault == nullptr) fault = &ignored;
  *fault = PosvekFault::kNone;
  TextLineReader reader;
  if (!reader.open(path)) {
    std::fprintf(stderr, "ERROR: Could not open file %s\n", path);
    *fault = PosvekFault::kOpen;
    return 1;
  }

  std::int32_t records = 0;
  long long line_number = 0;  // physical lines, blank ones included, from 1
  std::string_view line;
  for (;;) {
    const TextLineReader::Status status = reader.next(&line);
    if (status == TextLineReader::Status::kEnd) break;
    if (status == TextLineReader::Status::kError) {
      std::fprintf(stderr, "ERROR: Read error in file %s\n", path);
      *fault = PosvekFault::kRead;
      return 1;
    }
    ++line_number;

    PosvekRecord record;
    const PosvekLine kind = parse_posvek_line(line, &record);
    if (kind == PosvekLine::kBlank) continue;
    // The capacity is tested before the line's content, so one record line
    // too many fails the same way whatever it holds.
    if (records >= maxrecords) {
      std::fprintf(stderr, "ERROR: Reset orbit dimension to > %d\n", maxrecords);
      *fault = PosvekFault::kTooManyRecords;
      return 1;
    }
    if (kind == PosvekLine::kInvalid) {
      std::fprintf(stderr, "ERROR: Invalid record at line %lld of file %s\n", line_number, path);
      *fault = PosvekFault::kInvalidRecord;
      return 1;
    }
    // Interpolation needs strictly increasing epochs.
    if (records > 0 && !(record.t > orbit->t.back())) {
      std::fprintf(stderr, "ERROR: Epochs must increase strictly at line %lld of file %s\n", line_number, path);
      *fault = PosvekFault::kOrder;
      return 1;
    }
    orbit->append(record.t, record.x, record.y, record.z);
    ++records;
  }
  reader.close();

  std::printf("*** SUCCESS reading pos-vek file. %d records\n", records);
  return 0;
}
