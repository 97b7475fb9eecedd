// Line-by-line reading of a text file that may be compressed (gzip, Unix
// compress, bzip2 or xz) or the one member of a zip archive, through
// ArchiveBlockReader.
#pragma once

#include <string>
#include <string_view>

#include "io/archive_block_reader.hpp"

// Reads a text file line by line, whatever the lines' lengths. A file whose
// content is compressed is read as its uncompressed text: libarchive
// recognises the compression by the content's magic bytes, not by the name
// (gzip 1f 8b, compress 1f 9d, bzip2 "BZh", xz fd "7zXZ"). Only these four
// filters are enabled, all of them in-process (none runs an external
// program). A zip or tar archive is read as the member ArchiveBlockReader
// chooses (the only one, for a zipped orbit file); one without such a member
// is a read error ("a zip archive that holds 2 members, ...", "a tar
// archive that ...").
//
// A gzip file is read member after member, as gzip -d does; bytes after the
// last member that begin no other member are ignored. A gzip, bzip2 or xz
// stream cut short is a read error. The compress format has no end marker:
// a .Z file cut short reads as a shorter text, which the caller must notice
// from the text itself.
class ArchiveLineReader {
 public:
  enum class Status { kLine, kEnd, kError };

  ArchiveLineReader() = default;
  ~ArchiveLineReader();
  ArchiveLineReader(const ArchiveLineReader&) = delete;
  ArchiveLineReader& operator=(const ArchiveLineReader&) = delete;

  // Opens `path` for reading. Returns false, with nothing open, when it
  // cannot be opened or is a directory; a file that opens but whose content
  // cannot be read (a damaged compressed stream) is reported by next().
  bool open(const char* path);

  // Gives the next line without its '\n' (a last line without a line end
  // counts too; a '\r' before the '\n' is kept). Returns kLine with `line`
  // set, valid until the next call; kEnd at the end of the text; kError when
  // the file or its compressed stream cannot be read, error() then says why.
  Status next(std::string_view* line);

  // The reason of the last kError: libarchive's description of the fault.
  const std::string& error() const { return error_; }

  // Closes the file; called by the destructor too.
  void close();

 private:
  bool refill();  // false on a read error; at the end leaves the block empty and sets at_end_

  ArchiveBlockReader blocks_;
  bool open_ = false;         // a file is open
  bool at_end_ = false;       // the text has no more bytes
  const char* block_ = nullptr;  // the current uncompressed block, owned by blocks_
  std::size_t begin_ = 0;     // first unread byte of block_
  std::size_t end_ = 0;       // size of block_
  std::string pending_;       // a line that spans two or more blocks
  std::string error_;
};
