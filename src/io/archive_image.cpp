#include "io/archive_image.hpp"

#include <cstdio>
#include <new>
#include <string>
#include <string_view>

#include "io/archive_block_reader.hpp"
#include "io/archive_filters.hpp"

namespace {

// The first bytes of `path` that tell its compression; "" when it cannot be read.
std::string magic_of(const char* path) {
  char bytes[kArchiveMagicBytes] = {};
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return "";
  const std::size_t got = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  return std::string(bytes, got);
}

}  // namespace

ArchiveImage::Load ArchiveImage::load(const char* path) {
  bytes_ = {};
  const std::string magic = magic_of(path);
  if (!starts_like_archive_compression(magic)) return Load::kNotArchive;
  const char* const compression = compression_name(magic);
  ArchiveBlockReader reader;
  if (!reader.open(path)) return Load::kNotArchive;
  try {
    for (;;) {
      const char* data = nullptr;
      std::size_t size = 0;
      switch (reader.next(&data, &size)) {
        case ArchiveBlockReader::Status::kBlock:
          bytes_.insert(bytes_.end(), data, data + size);
          continue;
        case ArchiveBlockReader::Status::kEnd:
          return Load::kLoaded;
        case ArchiveBlockReader::Status::kError:
          std::fprintf(stderr, "ERROR: Could not read the %s stream: %s\n", compression, reader.error().c_str());
          break;
        case ArchiveBlockReader::Status::kMemberChoice:
          std::fprintf(stderr, "ERROR: Zip archive %s %s: give the product file itself\n", path,
                       reader.error().c_str());
          break;
      }
      break;
    }
  } catch (const std::bad_alloc&) {
    std::fputs("ERROR: Could not allocate memory for the uncompressed product\n", stderr);
  }
  bytes_ = {};
  return Load::kFailed;
}
