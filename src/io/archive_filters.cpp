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

namespace {

constexpr std::string_view kGzipName = "gzip";
constexpr std::string_view kBzip2Name = "bzip2";

// The magic bytes each compression (and the zip archive) begins with.
constexpr struct {
  std::string_view name;
  std::string_view magic;
} kCompressions[] = {
    {kGzipName, std::string_view("\x1f\x8b", 2)},
    {"compress", std::string_view("\x1f\x9d", 2)},
    {kBzip2Name, std::string_view("BZh", 3)},
    {"xz", std::string_view("\xfd" "7zXZ\x00", 6)},
    {"zip", std::string_view("PK\x03\x04", 4)},
};

// After "BZh", bzip2's block size '1' to '9', then the magic of a block
// (0x314159265359) or of the stream's end (0x177245385090): text that
// begins "BZh" does not go on so.
constexpr std::size_t kBzip2BlockSizeAt = 3;
constexpr std::string_view kBzip2Block("1AY&SY", 6);
constexpr std::string_view kBzip2End("\x17rE8P\x90", 6);

bool bzip2_stream(std::string_view start) {
  if (start.size() < kBzip2BlockSizeAt + 1 + kBzip2Block.size()) return false;
  const char block_size = start[kBzip2BlockSizeAt];
  const std::string_view after = start.substr(kBzip2BlockSizeAt + 1, kBzip2Block.size());
  return block_size >= '1' && block_size <= '9' && (after == kBzip2Block || after == kBzip2End);
}

}  // namespace

const char* compression_name(std::string_view start) {
  for (const auto& c : kCompressions) {
    if (!start.starts_with(c.magic)) continue;
    if (c.name == kBzip2Name && !bzip2_stream(start)) return nullptr;
    return c.name.data();
  }
  return nullptr;
}

bool starts_like_archive_compression(std::string_view start) {
  const char* name = compression_name(start);
  return name != nullptr && name != kGzipName;
}
