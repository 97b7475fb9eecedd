#include "product/decoded_chunk.hpp"

#include <cstring>
#include <utility>

namespace {

// The `count` elements of type `Stored` from `bytes` (unaligned, in the
// machine's order: StoredChunks takes little-endian ones only), each
// converted to `T` as a C conversion does.
template <typename Stored, typename T>
void convert(const unsigned char* bytes, std::size_t count, T values[]) {
  for (std::size_t i = 0; i < count; ++i) {
    Stored v;
    std::memcpy(&v, bytes + i * sizeof v, sizeof v);
    values[i] = static_cast<T>(v);
  }
}

template <typename T>
void convert_stored(StoredType type, const unsigned char* bytes, std::size_t count, T values[]) {
  switch (type) {
    case StoredType::kInt8:
      return convert<std::int8_t>(bytes, count, values);
    case StoredType::kUint8:
      return convert<std::uint8_t>(bytes, count, values);
    case StoredType::kInt16:
      return convert<std::int16_t>(bytes, count, values);
    case StoredType::kUint16:
      return convert<std::uint16_t>(bytes, count, values);
    case StoredType::kInt32:
      return convert<std::int32_t>(bytes, count, values);
    case StoredType::kUint32:
      return convert<std::uint32_t>(bytes, count, values);
    case StoredType::kInt64:
      return convert<std::int64_t>(bytes, count, values);
    case StoredType::kFloat32:
      return convert<float>(bytes, count, values);
    case StoredType::kFloat64:
      return convert<double>(bytes, count, values);
  }
}

// The elements first ... first + count - 1 of `variable` from the decoded
// `bytes` of its chunk `index`, into `values`: copied as they are when
// stored as `same` (the type of T), else converted.
template <typename T>
void copy_elements(const StoredVariable& variable, std::size_t index, const std::vector<unsigned char>& bytes,
                   StoredType same, std::size_t first, std::size_t count, T values[]) {
  const std::size_t element = stored_type_size(variable.type);
  const unsigned char* from = bytes.data() + (first - index * variable.chunk_elements) * element;
  if (variable.type == same) {
    std::memcpy(values, from, count * element);
  } else {
    convert_stored(variable.type, from, count, values);
  }
}

}  // namespace

DecodedChunk::DecodedChunk(const StoredVariable& variable, std::size_t index, StoredChunk stored)
    : variable_(variable), index_(index), stored_(std::move(stored)) {}

const std::string& DecodedChunk::decode() {
  if (!done_.load(std::memory_order_acquire)) {
    const std::lock_guard<std::mutex> lock(decoding_);
    undo_filters();
  }
  return fault_;
}

void DecodedChunk::decode_unless_busy() {
  if (done_.load(std::memory_order_acquire)) return;
  const std::unique_lock<std::mutex> lock(decoding_, std::try_to_lock);
  if (lock.owns_lock()) undo_filters();
}

void DecodedChunk::undo_filters() {
  if (done_.load(std::memory_order_relaxed)) return;
  const std::size_t element = stored_type_size(variable_.type);
  std::vector<unsigned char> scratch;
  fault_ = undo_chunk_filters(variable_.filters, stored_.skipped, stored_.bytes.data(), stored_.bytes.size(),
                              variable_.chunk_elements * element, element, &bytes_, &scratch);
  stored_ = StoredChunk{};
  done_.store(true, std::memory_order_release);
}

void DecodedChunk::copy(std::size_t first, std::size_t count, std::int32_t values[]) const {
  copy_elements(variable_, index_, bytes_, StoredType::kInt32, first, count, values);
}

void DecodedChunk::copy(std::size_t first, std::size_t count, double values[]) const {
  copy_elements(variable_, index_, bytes_, StoredType::kFloat64, first, count, values);
}
