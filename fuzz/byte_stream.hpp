// The fuzzer's bytes read as a stream of decisions and values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Reads fixed-size little-endian values from the front of the input. Once
// the input is used up every read gives zero, so a short input means "the
// first choice everywhere": targets make choice 0 the ordinary case.
class ByteStream {
 public:
  ByteStream(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t u8() { return static_cast<std::uint8_t>(take(1)); }
  std::uint16_t u16() { return static_cast<std::uint16_t>(take(2)); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(take(4)); }
  std::uint64_t u64() { return take(8); }
  std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  // Any double, NaNs and infinities included.
  double f64() {
    const std::uint64_t bits = u64();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  // A choice among `count` (> 0) alternatives, 0 when the input is used up.
  unsigned pick(unsigned count) { return u8() % count; }
  bool empty() const { return pos_ >= size_; }

 private:
  std::uint64_t take(std::size_t bytes) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
      const std::uint64_t b = pos_ < size_ ? data_[pos_] : 0;
      v |= b << (8 * i);
      ++pos_;
    }
    return v;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// The writing side, for making seed inputs.
class ByteStreamWriter {
 public:
  void u8(std::uint8_t v) { put(v, 1); }
  void u16(std::uint16_t v) { put(v, 2); }
  void u32(std::uint32_t v) { put(v, 4); }
  void u64(std::uint64_t v) { put(v, 8); }
  void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void f64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof v);
    u64(bits);
  }
  const std::string& bytes() const { return bytes_; }

 private:
  void put(std::uint64_t v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) bytes_.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  }
  std::string bytes_;
};
