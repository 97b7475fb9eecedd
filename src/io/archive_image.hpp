// The uncompressed content of a file compressed with Unix compress, bzip2 or
// xz, or of the one member of a zip archive, held in memory: a product so
// compressed is opened from memory as a gzip-compressed one is (GzipImage).
#pragma once

#include <cstddef>
#include <vector>

class ArchiveImage {
 public:
  enum class Load {
    kNotArchive,  // the content begins as none of these (starts_like_archive_compression), or cannot be read at all
    kLoaded,      // data() and size() hold the uncompressed content
    kFailed,      // its content could not be read whole; one "ERROR: ..." line written
  };

  // Reads the file `path`. When its content begins as one of the streams
  // above (whatever its name), reads its whole uncompressed content through
  // ArchiveBlockReader (a zip archive: the member it chooses) into memory.
  // Any content held before is released first. Returns kFailed, the image
  // empty, after writing one line to standard error:
  //   "ERROR: Could not read the xz stream: <libarchive's reason>\n" (bzip2, compress, zip archive likewise)
  //   "ERROR: Zip archive <path> <what it holds>: give the product file itself\n"
  //   "ERROR: Could not allocate memory for the uncompressed product\n"
  Load load(const char* path);

  // The uncompressed bytes; null and 0 unless load() returned kLoaded. Valid
  // as long as the object lives and load() is not called again.
  void* data() { return bytes_.empty() ? nullptr : bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::vector<unsigned char> bytes_;
};
