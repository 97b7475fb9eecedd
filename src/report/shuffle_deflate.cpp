#include "report/shuffle_deflate.hpp"

#include <libdeflate.h>
#include <zlib.h>

#include <cstring>
#include <memory>

void shuffle_bytes(const unsigned char* in, std::size_t bytes, std::size_t element_size, unsigned char* out) {
  if (element_size <= 1) {
    std::memcpy(out, in, bytes);
    return;
  }
  const std::size_t values = bytes / element_size;
  for (std::size_t b = 0; b < element_size; ++b) {
    unsigned char* to = out + b * values;
    const unsigned char* from = in + b;
    for (std::size_t i = 0; i < values; ++i) to[i] = from[i * element_size];
  }
  const std::size_t whole = values * element_size;
  std::memcpy(out + whole, in + whole, bytes - whole);
}

namespace {

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// This thread's libdeflate encoder at `level` (its state is some hundreds of
// kilobytes, allocated once per thread and level instead of once per chunk).
libdeflate_compressor* thread_compressor(int level) {
  thread_local std::unique_ptr<libdeflate_compressor, CompressorFree> compressor;
  thread_local int compressor_level = -1;
  if (compressor == nullptr || compressor_level != level) {
    compressor.reset(libdeflate_alloc_compressor(level));
    compressor_level = compressor == nullptr ? -1 : level;
  }
  return compressor.get();
}

}  // namespace

bool zlib_stream(const unsigned char* in, std::size_t bytes, int level, DeflateEncoder encoder,
                 std::vector<unsigned char>* out) {
  if (encoder == DeflateEncoder::kZlib) {
    uLongf length = compressBound(static_cast<uLong>(bytes));
    out->resize(length);
    if (compress2(out->data(), &length, in, static_cast<uLong>(bytes), level) != Z_OK) return false;
    out->resize(length);
    return true;
  }
  libdeflate_compressor* compressor = thread_compressor(level);
  if (compressor == nullptr) return false;
  out->resize(libdeflate_zlib_compress_bound(compressor, bytes));
  const std::size_t length = libdeflate_zlib_compress(compressor, in, bytes, out->data(), out->size());
  // Never 0 with a buffer of the bound's size.
  if (length == 0) return false;
  out->resize(length);
  return true;
}

bool shuffle_deflate(const void* in, std::size_t bytes, std::size_t element_size, int level, DeflateEncoder encoder,
                     std::vector<unsigned char>* scratch, std::vector<unsigned char>* out) {
  scratch->resize(bytes);
  shuffle_bytes(static_cast<const unsigned char*>(in), bytes, element_size, scratch->data());
  return zlib_stream(scratch->data(), bytes, level, encoder, out);
}
