// Block-by-block reading of a file that may be compressed (gzip, Unix
// compress, bzip2 or xz) or a zip archive of one document, through
// libarchive: for readers that feed a parser with whole blocks rather than
// lines (the XML orbit files).
#pragma once

#include <cstddef>
#include <string>

struct archive;

// Reads the uncompressed content of a file in the blocks libarchive gives.
// The compression is recognised by the content's magic bytes, not by the
// name, as ArchiveLineReader does (the same four in-process filters). A zip
// archive, or a tar archive (plain or after a filter: .TGZ, .tar.gz), each
// recognised by content too, is read as the one member it is meant to carry: the single member whose name ends in ".EOF" (in any case), or,
// when no name ends so, the archive's only member; directories are passed
// over. An archive with several such members, or several members and none
// ending in ".EOF", or none at all, is refused (Status::kMemberChoice).
class ArchiveBlockReader {
 public:
  enum class Status {
    kBlock,         // a block of content
    kEnd,           // the end of the content
    kError,         // the file or its compressed stream cannot be read; error() says why
    kMemberChoice,  // a zip or tar archive without exactly one member to read; error() says why
  };

  ArchiveBlockReader() = default;
  ~ArchiveBlockReader();
  ArchiveBlockReader(const ArchiveBlockReader&) = delete;
  ArchiveBlockReader& operator=(const ArchiveBlockReader&) = delete;

  // Opens `path` for reading. Returns false, with nothing open, when it
  // cannot be opened or is a directory; a file that opens but whose content
  // cannot be read is reported by next().
  bool open(const char* path);

  // Gives the next block of content: `data` and `size` (bytes, never 0) are
  // valid until the next call. Returns kBlock with them set, kEnd at the end,
  // kError or kMemberChoice with error() set (and no more blocks to come).
  Status next(const char** data, std::size_t* size);

  // The reason of the last kError (libarchive's description of the fault) or
  // kMemberChoice (what the archive holds, e.g. "holds 2 members ending in
  // .EOF (a.EOF, b.EOF)").
  const std::string& error() const { return error_; }

  // The name of the archive member read; empty for a plain or compressed file.
  const std::string& member() const { return member_; }

  // What kind of archive the file is, as a message begins with it: "Zip" or
  // "Tar"; null for a plain or compressed file (and before the first next()).
  const char* container() const;
  // The same within a sentence: "zip" or "tar" (null likewise).
  const char* archive_kind() const;

  // Closes the file; called by the destructor too.
  void close();

 private:
  Status start();  // bids on the content and, in a zip archive, moves to the member to read
  bool open_archive();  // a new libarchive reader on fd_ from its beginning
  Status archive_fault();

  struct archive* archive_ = nullptr;
  int fd_ = -1;
  bool started_ = false;
  bool at_end_ = false;
  enum class Container { kNone, kZip, kTar };  // in the order of kContainerNames
  std::string member_;
  Container container_ = Container::kNone;
  std::string error_;
};
