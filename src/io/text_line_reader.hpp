// Line-by-line reading of a text file that may be gzip-compressed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

// Reads a text file line by line, whatever the lines' lengths. A file whose
// content is a gzip stream is read as its uncompressed text (zlib recognises
// it by its content, not its name); anything after a complete gzip stream
// that is not another gzip member is ignored.
class TextLineReader {
 public:
  enum class Status { kLine, kEnd, kError };

  TextLineReader() = default;
  ~TextLineReader();
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  // Opens `path` for reading. Returns false when it cannot be opened or is a
  // directory.
  bool open(const char* path);

  // Gives the next line without its line end: LF, CR LF, or a lone CR (old
  // Mac text); a last line without a line end counts too. Returns kLine with `line` set, valid until the next call;
  // kEnd at the end of the file; kError when the file or its compressed
  // stream cannot be read (a corrupt or truncated gzip stream included).
  Status next(std::string_view* line);

  // Closes the file; called by the destructor too.
  void close();

 private:
  bool refill();  // false on a read error; at the end of the file leaves the buffer empty

  gzFile file_ = nullptr;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;     // first unread byte in buffer_
  std::size_t end_ = 0;       // one past the last valid byte in buffer_
  bool at_end_ = false;       // the file has no more bytes
  std::string pending_;       // a line that spans two or more buffer fills
  bool pending_given_ = false;
  std::size_t lf_ = 0;        // the next '\n' in buffer_ at or after begin_, or end_ when there is none
  bool lf_known_ = false;     // lf_ holds for the current buffer fill
  bool skip_lf_ = false;      // the last line ended with the fill's last byte, a CR: skip an LF next
};
