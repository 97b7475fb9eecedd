// The uncompressed content of a gzip-compressed file, held in memory, so
// that a compressed product can be opened without writing it out first.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

// A file's content, inflated into one heap block when the file is
// gzip-compressed.
class GzipImage {
 public:
  enum class Load {
    kNotGzip,   // the file does not begin with the gzip magic bytes, or cannot be opened or read at all
    kInflated,  // data() and size() hold the uncompressed content
    kFailed,    // a gzip file whose stream could not be inflated; one "ERROR: ..." line written
  };

  // Reads the file `path`. When its content begins with the gzip magic bytes
  // 1f 8b (whatever its name), inflates the whole file into memory: every
  // gzip member, one after another, as gzip -d does; bytes after a complete
  // member that do not begin another member are ignored, as zlib's own file
  // reader ignores them. Any content held before is released first.
  //
  // Returns kNotGzip, leaving the image empty, for a file that is no gzip
  // file or that cannot be opened or read at all (a missing file, a
  // directory): whoever opens it next describes that fault. Returns kFailed,
  // leaving the image empty, after writing one line to standard error:
  //   "ERROR: Corrupt gzip stream: <zlib's description>\n"
  //   "ERROR: Truncated gzip stream\n"              (the file ends inside a member)
  //   "ERROR: Could not read the gzip stream: <system's description>\n"
  //   "ERROR: Could not allocate memory for the uncompressed product\n"
  Load load(const char* path);

  // The uncompressed bytes; null and 0 unless load() returned kInflated.
  // The block stays valid, at the same address, as long as the object lives
  // and load() is not called again.
  void* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }

 private:
  struct FreeBytes {
    void operator()(unsigned char* p) const { std::free(p); }
  };
  using Bytes = std::unique_ptr<unsigned char, FreeBytes>;

  Bytes bytes_;
  std::size_t size_ = 0;
};
