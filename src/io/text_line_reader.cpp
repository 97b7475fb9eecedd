#include "io/text_line_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

// Bytes read from the (uncompressed) stream at a time.
constexpr std::size_t kChunkBytes = 1 << 16;
// zlib's own input buffer. A read of at least twice this size from a file
// that is no gzip stream goes straight into the caller's buffer; a larger
// zlib buffer made it read into its own (of twice its size) and copy, which
// cost a day's orbit some 50 page faults more.
constexpr unsigned kZlibBufferBytes = kChunkBytes / 2;

}  // namespace

TextLineReader::~TextLineReader() { close(); }

bool TextLineReader::open(const char* path) {
  close();
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // A directory opens on Linux but has no text to read.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  file_ = gzdopen(fd, "rb");
  if (file_ == nullptr) {
    ::close(fd);
    return false;
  }
  gzbuffer(file_, kZlibBufferBytes);
  buffer_.resize(kChunkBytes);
  begin_ = end_ = 0;
  at_end_ = false;
  pending_.clear();
  pending_given_ = false;
  lf_known_ = false;
  skip_lf_ = false;
  return true;
}

void TextLineReader::close() {
  if (file_ != nullptr) gzclose(file_);
  file_ = nullptr;
}

bool TextLineReader::refill() {
  begin_ = end_ = 0;
  lf_known_ = false;
  const int got = gzread(file_, buffer_.data(), static_cast<unsigned>(buffer_.size()));
  if (got < 0) return false;
  if (got == 0) {
    at_end_ = true;
    // gzread reports a gzip stream cut short as a plain end of file; zlib
    // keeps the fault for gzerror.
    int errnum = Z_OK;
    gzerror(file_, &errnum);
    return errnum == Z_OK;
  }
  end_ = static_cast<std::size_t>(got);
  return true;
}

TextLineReader::Status TextLineReader::next(std::string_view* line) {
  if (pending_given_) {
    pending_.clear();
    pending_given_ = false;
  }
  for (;;) {
    // A CR that ended the last line as the last byte of its buffer fill: an
    // LF first in this fill completes that line end (CR LF).
    if (skip_lf_ && begin_ < end_) {
      skip_lf_ = false;
      if (buffer_[begin_] == '\n') ++begin_;
    }
    const char* const first = buffer_.data() + begin_;
    const std::size_t available = end_ - begin_;
    // The next LF is searched once per LF, not once per line: in a file of
    // CR line ends, where it lies far ahead or nowhere, every line would
    // search the rest of the fill again.
    if (!lf_known_ || lf_ < begin_) {
      const void* lf = available > 0 ? std::memchr(first, '\n', available) : nullptr;
      lf_ = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - buffer_.data()) : end_;
      lf_known_ = true;
    }
    // A line ends at the first LF or CR; a CR right before an LF ends it
    // together with that LF. The CR is searched only up to the LF, a line's
    // length in an ordinary file.
    const std::size_t before_lf = lf_ - begin_;
    const void* cr = before_lf > 0 ? std::memchr(first, '\r', before_lf) : nullptr;
    std::size_t length = 0;
    if (cr != nullptr) {
      length = static_cast<std::size_t>(static_cast<const char*>(cr) - first);
      begin_ += length + 1;
      if (begin_ == lf_ && lf_ < end_) {
        ++begin_;  // CR LF
      } else if (begin_ == end_) {
        skip_lf_ = true;
      }
    } else if (lf_ < end_) {
      length = before_lf;
      begin_ += length + 1;
    } else {
      pending_.append(first, available);
      begin_ = end_;
      if (at_end_) break;
      if (!refill()) return Status::kError;
      if (at_end_) break;
      continue;
    }
    if (pending_.empty()) {
      *line = std::string_view(first, length);
    } else {
      pending_.append(first, length);
      pending_given_ = true;
      *line = pending_;
    }
    return Status::kLine;
  }
  if (pending_.empty()) return Status::kEnd;
  pending_given_ = true;
  *line = pending_;
  return Status::kLine;
}
