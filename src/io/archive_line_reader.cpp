#include "io/archive_line_reader.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "io/archive_filters.hpp"

namespace {

// Bytes libarchive reads from the file at a time.
constexpr std::size_t kReadBlockBytes = 1 << 16;

}  // namespace

ArchiveLineReader::~ArchiveLineReader() { close(); }

bool ArchiveLineReader::open(const char* path) {
  close();
  bool empty = false;
  fd_ = open_archive_file(path, &empty);
  if (fd_ < 0) return false;
  if (empty) {
    at_end_ = true;
    return true;
  }
  archive_ = archive_read_new();
  if (archive_ == nullptr) {
    close();
    return false;
  }
  support_compression_filters(archive_);
  archive_read_support_format_raw(archive_);
  return true;
}

void ArchiveLineReader::close() {
  if (archive_ != nullptr) archive_read_free(archive_);  // closes the archive too
  archive_ = nullptr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  started_ = false;
  at_end_ = false;
  block_ = nullptr;
  begin_ = end_ = 0;
  pending_.clear();
  error_.clear();
}

bool ArchiveLineReader::refill() {
  begin_ = end_ = 0;
  if (at_end_) return true;
  // The filters read ahead while they bid on the content, so a damaged
  // stream can fail as early as the opening: every step is a read step.
  if (!started_) {
    started_ = true;
    struct archive_entry* entry = nullptr;
    if (archive_read_open_fd(archive_, fd_, kReadBlockBytes) != ARCHIVE_OK ||
        archive_read_next_header(archive_, &entry) != ARCHIVE_OK) {
      const char* why = archive_error_string(archive_);
      error_ = why != nullptr ? why : "unknown error";
      return false;
    }
  }
  const void* block = nullptr;
  std::size_t size = 0;
  la_int64_t offset = 0;
  const int rc = archive_read_data_block(archive_, &block, &size, &offset);
  if (rc == ARCHIVE_EOF) {
    at_end_ = true;
    return true;
  }
  if (rc != ARCHIVE_OK) {
    const char* why = archive_error_string(archive_);
    error_ = why != nullptr ? why : "unknown error";
    return false;
  }
  block_ = static_cast<const char*>(block);
  end_ = size;
  return true;
}

ArchiveLineReader::Status ArchiveLineReader::next(std::string_view* line) {
  if (fd_ < 0) return Status::kEnd;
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
