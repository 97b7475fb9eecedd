#include "io/archive_filters.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <archive.h>

void support_compression_filters(struct archive* a) {
  archive_read_support_filter_gzip(a);
  archive_read_support_filter_compress(a);
  archive_read_support_filter_bzip2(a);
  archive_read_support_filter_xz(a);
}

int open_archive_file(const char* path, bool* empty) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  *empty = S_ISREG(st.st_mode) && st.st_size == 0;
  return fd;
}

bool starts_like_archive_compression(std::string_view start) {
  constexpr std::string_view kCompress("\x1f\x9d", 2);
  constexpr std::string_view kBzip2("BZh", 3);
  constexpr std::size_t kBzip2BlockSizeAt = 3;
  constexpr std::string_view kBzip2Block("1AY&SY", 6);           // a block's magic, 0x314159265359
  constexpr std::string_view kBzip2End("\x17rE8P\x90", 6);      // the stream's end, 0x177245385090
  constexpr std::string_view kXz("\xfd" "7zXZ\x00", 6);
  constexpr std::string_view kZip("PK\x03\x04", 4);
  if (start.starts_with(kCompress) || start.starts_with(kXz) || start.starts_with(kZip)) return true;
  if (!start.starts_with(kBzip2) || start.size() < kBzip2BlockSizeAt + 1 + kBzip2Block.size()) return false;
  const char block_size = start[kBzip2BlockSizeAt];
  const std::string_view after = start.substr(kBzip2BlockSizeAt + 1, kBzip2Block.size());
  return block_size >= '1' && block_size <= '9' && (after == kBzip2Block || after == kBzip2End);
}
