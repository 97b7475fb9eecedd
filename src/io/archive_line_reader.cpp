#include "io/archive_line_reader.hpp"

#include <cstring>

ArchiveLineReader::~ArchiveLineReader() { close(); }

bool ArchiveLineReader::open(const char* path) {
  close();
  open_ = blocks_.open(path);
  return open_;
}

void ArchiveLineReader::close() {
  blocks_.close();
  open_ = false;
  at_end_ = false;
  block_ = nullptr;
  begin_ = end_ = 0;
  pending_.clear();
  error_.clear();
}

bool ArchiveLineReader::refill() {
  begin_ = end_ = 0;
  if (at_end_) return true;
  const char* data = nullptr;
  std::size_t size = 0;
  switch (blocks_.next(&data, &size)) {
    case ArchiveBlockReader::Status::kBlock:
      block_ = data;
      end_ = size;
      return true;
    case ArchiveBlockReader::Status::kEnd:
      at_end_ = true;
      return true;
    case ArchiveBlockReader::Status::kError:
      error_ = blocks_.error();
      return false;
    case ArchiveBlockReader::Status::kMemberChoice:
      error_ = std::string("a ") + blocks_.archive_kind() + " archive that " + blocks_.error();
      return false;
  }
  return false;
}

ArchiveLineReader::Status ArchiveLineReader::next(std::string_view* line) {
  if (!open_) return Status::kEnd;
  pending_.clear();
  bool have_pending = false;
  for (;;) {
    if (begin_ < end_) {
      const char* start = block_ + begin_;
      const void* nl = std::memchr(start, '\n', end_ - begin_);
      if (nl != nullptr) {
        const std::size_t length = static_cast<const char*>(nl) - start;
        begin_ += length + 1;
        if (!have_pending) {
          *line = std::string_view(start, length);
        } else {
          pending_.append(start, length);
          *line = pending_;
        }
        return Status::kLine;
      }
      // The line goes on in the next block, which replaces this one.
      pending_.append(start, end_ - begin_);
      have_pending = true;
      begin_ = end_;
    }
    if (at_end_) {
      if (!have_pending) return Status::kEnd;
      *line = pending_;
      have_pending = false;
      return Status::kLine;
    }
    if (!refill()) return Status::kError;
  }
}
