#include "product/hdf5_superblock.hpp"

#include <string_view>

namespace {

// The signature a superblock begins with.
constexpr std::string_view kSignature("\x89HDF\r\n\x1a\n", 8);
// The first offset a superblock may lie at after offset 0; the next ones double it.
constexpr std::uint64_t kFirstUserBlock = 512;

// Where the fields of each superblock version lie: the byte giving the size
// of offsets, and the base address (the end-of-file address comes two
// addresses after it, the free-space or superblock-extension address between).
struct Layout {
  std::uint8_t version;
  std::size_t offsets_size_at;
  std::size_t base_address_at;
};
constexpr Layout kLayouts[] = {
    {0, 13, 24},
    {1, 13, 28},  // version 0, and the indexed-storage K with 2 reserved bytes
    {2, 9, 12},
    {3, 9, 12},
};
constexpr std::size_t kVersionAt = 8;

// The little-endian address of `bytes` bytes at `at`.
std::uint64_t address(const unsigned char* p, std::size_t bytes) {
  std::uint64_t value = 0;
  for (std::size_t k = bytes; k > 0; --k) value = (value << 8) | p[k - 1];
  return value;
}

// What the superblock at `at` states; 0 for none.
std::uint64_t stated_at(const unsigned char* file, std::size_t size, std::uint64_t at) {
  const unsigned char* const block = file + at;
  const std::size_t left = size - at;
  if (left < kVersionAt + 1) return at + kVersionAt + 1;
  for (const Layout& layout : kLayouts) {
    if (block[kVersionAt] != layout.version) continue;
    if (left <= layout.offsets_size_at) return at + layout.offsets_size_at + 1;
    const std::size_t width = block[layout.offsets_size_at];
    if (width != 2 && width != 4 && width != 8) return 0;
    const std::size_t eof_at = layout.base_address_at + 2 * width;
    if (left < eof_at + width) return at + eof_at + width;
    const std::uint64_t undefined = width == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * width)) - 1;
    const std::uint64_t base = address(block + layout.base_address_at, width);
    const std::uint64_t eof = address(block + eof_at, width);
    if (eof == undefined || base == undefined || eof > undefined - base) return 0;
    return base + eof;
  }
  return 0;
}

}  // namespace

std::uint64_t hdf5_stated_size(const unsigned char* file, std::size_t size) {
  // A file cut inside the signature at its start is a cut HDF5 file too.
  if (size < kSignature.size()) {
    const std::string_view start(reinterpret_cast<const char*>(file), size);
    return size > 0 && kSignature.starts_with(start) ? kSignature.size() : 0;
  }
  for (std::uint64_t at = 0; at <= size - kSignature.size(); at = at == 0 ? kFirstUserBlock : 2 * at) {
    if (std::string_view(reinterpret_cast<const char*>(file + at), kSignature.size()) == kSignature) {
      return stated_at(file, size, at);
    }
  }
  return 0;
}
