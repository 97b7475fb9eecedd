#include "io/text_buffer.hpp"

#include <algorithm>
#include <cstring>

namespace {

// The first allocation: enough for a few hundred report lines.
constexpr std::size_t kInitialCapacity = std::size_t{1} << 16;  // 64 KiB

}  // namespace

void TextBuffer::grow(std::size_t bytes) {
  const std::size_t capacity = std::max({kInitialCapacity, 2 * capacity_, used_ + bytes});
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  if (used_ > 0) std::memcpy(data.get(), data_.get(), used_);
  data_ = std::move(data);
  capacity_ = capacity;
}
