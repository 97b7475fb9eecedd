#include "product/decoded_chunk.hpp"

#include <cstring>
#include <type_traits>
#include <utility>

namespace {

// The chunk's elements from..from + count - 1 of type `Stored`, from its
// decoded `bytes` of `elements` elements (unaligned, in the machine's order:
// StoredChunks takes little-endian ones only; byte planes when `shuffled`),
// each converted to `T` as a C conversion does.
template <typename Stored, typename T>
void convert(const unsigned char* bytes, std::size_t elements, bool shuffled, std::size_t from, std::size_t count,
             T values[]) {
  if (!shuffled) {
    if constexpr (std::is_same_v<Stored, T>) {
      std::memcpy(values, bytes + from * sizeof(Stored), count * sizeof(Stored));
    } else {
      for (std::size_t i = 0; i < count; ++i) {
        Stored v;
        std::memcpy(&v, bytes + (from + i) * sizeof v, sizeof v);
        values[i] = static_cast<T>(v);
      }
    }
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    unsigned char element[sizeof(Stored)];
    unshuffle_element<sizeof(Stored)>(bytes, elements, from + i, element);
    Stored v;
    std::memcpy(&v, element, sizeof v);
    values[i] = static_cast<T>(v);
  }
}

// The same for the stored type `type`.
template <typename T>
void convert_stored(StoredType type, const unsigned char* bytes, std::size_t elements, bool shuffled,
                    std::size_t from, std::size_t count, T values[]) {
  switch (type) {
    case StoredType::kInt8:
      return convert<std::int8_t>(bytes, elements, shuffled, from, count, values);
    case StoredType::kUint8:
      return convert<std::uint8_t>(bytes, elements, shuffled, from, count, values);
    case StoredType::kInt16:
      return convert<std::int16_t>(bytes, elements, shuffled, from, count, values);
    case StoredType::kUint16:
      return convert<std::uint16_t>(bytes, elements, shuffled, from, count, values);
    case StoredType::kInt32:
      return convert<std::int32_t>(bytes, elements, shuffled, from, count, values);
    case StoredType::kUint32:
      return convert<std::uint32_t>(bytes, elements, shuffled, from, count, values);
    case StoredType::kInt64:
      return convert<std::int64_t>(bytes, elements, shuffled, from, count, values);
    case StoredType::kFloat32:
      return convert<float>(bytes, elements, shuffled, from, count, values);
    case StoredType::kFloat64:
      return convert<double>(bytes, elements, shuffled, from, count, values);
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
                              variable_.chunk_elements * element, element, &bytes_, &scratch, &shuffled_);
  stored_ = StoredChunk{};
  done_.store(true, std::memory_order_release);
}

void DecodedChunk::copy(std::size_t first, std::size_t count, std::int32_t values[]) const {
  convert_stored(variable_.type, bytes_.data(), variable_.chunk_elements, shuffled_,
                 first - index_ * variable_.chunk_elements, count, values);
}

void DecodedChunk::copy(std::size_t first, std::size_t count, double values[]) const {
  convert_stored(variable_.type, bytes_.data(), variable_.chunk_elements, shuffled_,
                 first - index_ * variable_.chunk_elements, count, values);
}
