// The first bytes of a file's content, to tell what kind of file it is.
#pragma once

#include <cstddef>
#include <string>

// What reading the start of a file came to.
enum class ContentStart {
  kRead,        // the start (or the whole, when shorter) of the content was read
  kDirectory,   // the path names a directory
  kUnreadable,  // the file cannot be opened, or its content cannot be read
  kMemberChoice,  // a zip or tar archive without exactly one member to read
};

// Reads up to `size` bytes from the start of the content of the file `path`
// into `start` (replacing what it held): the uncompressed content for a file
// compressed with gzip, Unix compress, bzip2 or xz (recognised by its magic
// bytes), the content of the one member ArchiveBlockReader reads for a zip
// archive, the bytes themselves for any other. On kDirectory, kUnreadable
// and kMemberChoice, `start` holds what could be read, possibly nothing; on
// kMemberChoice, `member_fault` (when not null) says what the archive holds:
// "Tar archive F holds 2 members ending in .EOF (a.EOF, b.EOF)".
ContentStart read_content_start(const char* path, std::size_t size, std::string* start,
                                std::string* member_fault = nullptr);
