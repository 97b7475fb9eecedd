#include "io/content_start.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "io/archive_block_reader.hpp"

ContentStart read_content_start(const char* path, std::size_t size, std::string* start, std::string* member_fault) {
  start->clear();
  struct stat st;
  if (::stat(path, &st) != 0) return ContentStart::kUnreadable;
  if (S_ISDIR(st.st_mode)) return ContentStart::kDirectory;
  // The orbit readers' own view of the content: a compressed stream
  // inflated, a zip archive's member (a zipped orbit file) read.
  ArchiveBlockReader reader;
  if (!reader.open(path)) return ContentStart::kUnreadable;
  while (start->size() < size) {
    const char* data = nullptr;
    std::size_t got = 0;
    switch (reader.next(&data, &got)) {
      case ArchiveBlockReader::Status::kBlock:
        start->append(data, std::min(got, size - start->size()));
        break;
      case ArchiveBlockReader::Status::kEnd:
        return ContentStart::kRead;
      case ArchiveBlockReader::Status::kError:
        return ContentStart::kUnreadable;
      case ArchiveBlockReader::Status::kMemberChoice:
        if (member_fault != nullptr) {
          *member_fault = std::string(reader.container()) + " archive " + path + " " + reader.error();
        }
        return ContentStart::kMemberChoice;
    }
  }
  return ContentStart::kRead;
}
