#include "orbit/readposvekfile.hpp"

#include <cstdio>
#include <string_view>

#include "io/archive_filters.hpp"
#include "io/archive_line_reader.hpp"
#include "io/text_line_reader.hpp"
#include "orbit/orbit_fault.hpp"
#include "orbit/posvek_record.hpp"

namespace {

// Whether the file `path` begins as a stream that libarchive decompresses
// and zlib does not; false when it cannot be read (the reader then says why).
bool archive_compressed(const char* path) {
  char bytes[kArchiveMagicBytes] = {};
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  const std::size_t got = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  return starts_like_archive_compression(std::string_view(bytes, got));
}

// The records of the pos_vek file `path`, read line by line from `reader`
// (open), as readposvekfile() describes.
template <typename Reader>
int read_records(Reader& reader, OrbitTable* orbit, const char* path, std::int32_t maxrecords, PosvekFault* fault) {
  std::int32_t records = 0;
  long long line_number = 0;  // physical lines, blank ones included, from 1
  std::string_view line;
  for (;;) {
    const typename Reader::Status status = reader.next(&line);
    if (status == Reader::Status::kEnd) break;
    if (status == Reader::Status::kError) {
      // libarchive says why (a stream cut short, a damaged one); zlib's reader does not.
      if constexpr (requires { reader.error(); }) {
        std::fprintf(stderr, "ERROR: Read error in file %s: %s\n", path, reader.error().c_str());
      } else {
        std::fprintf(stderr, "ERROR: Read error in file %s\n", path);
      }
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

// Opens `path` with a `Reader` and reads its records.
template <typename Reader>
int open_and_read(OrbitTable* orbit, const char* path, std::int32_t maxrecords, PosvekFault* fault) {
  Reader reader;
  if (!open_orbit_file(&reader, path)) {
    *fault = PosvekFault::kOpen;
    return 1;
  }
  return read_records(reader, orbit, path, maxrecords, fault);
}

// The kind of the first line of `path` that is not blank, read with a `Reader`.
template <typename Reader>
PosvekLine first_line_of(const char* path) {
  Reader reader;
  if (!reader.open(path)) return PosvekLine::kInvalid;
  std::string_view line;
  for (;;) {
    const typename Reader::Status status = reader.next(&line);
    if (status == Reader::Status::kEnd) return PosvekLine::kBlank;
    if (status == Reader::Status::kError) return PosvekLine::kInvalid;
    PosvekRecord record;
    const PosvekLine kind = parse_posvek_line(line, &record);
    if (kind != PosvekLine::kBlank) return kind;
  }
}

}  // namespace

PosvekLine first_posvek_line(const char* path) {
  return archive_compressed(path) ? first_line_of<ArchiveLineReader>(path) : first_line_of<TextLineReader>(path);
}

int readposvekfile(OrbitTable* orbit, const char* path, std::int32_t maxrecords, PosvekFault* fault) {
  orbit->clear();
  // A table grown by doubling copies its samples again at each step, into
  // memory touched for the first time; reserved, it copies nothing.
  if (maxrecords > 0) orbit->reserve(static_cast<std::size_t>(maxrecords));
  PosvekFault ignored;
  if (fault == nullptr) fault = &ignored;
  *fault = PosvekFault::kNone;
  // Plain and gzip files through zlib, as they always were read; the other
  // compressions through libarchive, as the SP3 and EOF readers read them.
  return archive_compressed(path) ? open_and_read<ArchiveLineReader>(orbit, path, maxrecords, fault)
                                  : open_and_read<TextLineReader>(orbit, path, maxrecords, fault);
}
