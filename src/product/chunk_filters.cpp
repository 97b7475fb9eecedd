#include "product/chunk_filters.hpp"

#include <libdeflate.h>

#include <cstring>
#include <memory>
#include <utility>

namespace {

// HDF5's ids of the filters undone here (H5Zpublic.h: H5Z_FILTER_DEFLATE,
// H5Z_FILTER_SHUFFLE), and their names.
constexpr struct {
  int id;
  ChunkFilter filter;
  const char* name;
} kFilters[] = {
    {1, ChunkFilter::kDeflate, "deflate"},
    {2, ChunkFilter::kShuffle, "shuffle"},
};

struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Inflates the zlib stream `in` into exactly `bytes` bytes of `out`.
std::string inflate_zlib(const unsigned char* in, std::size_t size, std::size_t bytes, std::vector<unsigned char>* out) {
  // Some 30 kB, allocated per chunk: a chunk of values takes far longer to inflate.
  const std::unique_ptr<libdeflate_decompressor, DecompressorFree> d(libdeflate_alloc_decompressor());
  if (!d) return "no memory to inflate it";
  out->resize(bytes);
  std::size_t got = 0;
  switch (libdeflate_zlib_decompress(d.get(), in, size, out->data(), bytes, &got)) {
    case LIBDEFLATE_SUCCESS:
      break;
    case LIBDEFLATE_INSUFFICIENT_SPACE:
      return "it inflates to more than its " + std::to_string(bytes) + " bytes";
    default:
      return "its deflate stream does not inflate";
  }
  if (got != bytes) return "it inflates to " + std::to_string(got) + " bytes, not its " + std::to_string(bytes);
  return {};
}

// The inverse of HDF5's shuffle: the byte planes of `in` (each bytes /
// element_size long) back into values of `element_size` bytes; bytes past
// the last whole value stay where they are, as the filter leaves them.
void unshuffle_bytes(const unsigned char* in, std::size_t bytes, std::size_t element_size, unsigned char* out) {
  const std::size_t values = bytes / element_size;
  for (std::size_t b = 0; b < element_size; ++b) {
    const unsigned char* plane = in + b * values;
    for (std::size_t i = 0; i < values; ++i) out[i * element_size + b] = plane[i];
  }
  std::memcpy(out + values * element_size, in + values * element_size, bytes - values * element_size);
}

}  // namespace

std::optional<ChunkFilter> chunk_filter(int id) {
  for (const auto& f : kFilters) {
    if (f.id == id) return f.filter;
  }
  return std::nullopt;
}

const char* chunk_filter_name(ChunkFilter filter) {
  for (const auto& f : kFilters) {
    if (f.filter == filter) return f.name;
  }
  return "?";
}

std::string undo_chunk_filters(const ChunkFilters& filters, unsigned skipped, const unsigned char* stored,
                               std::size_t stored_size, std::size_t bytes, std::size_t element_size,
                               std::vector<unsigned char>* out, std::vector<unsigned char>* scratch, bool* shuffled) {
  // The filters to undo, from the last applied to the first; a shuffle
  // applied first of all is left to the caller.
  ChunkFilter undo[kMaxChunkFilters];
  std::size_t steps = 0;
  *shuffled = false;
  for (std::size_t i = filters.count; i-- > 0;) {
    if ((skipped >> i) & 1U) continue;
    if (i == 0 && filters.filter[i] == ChunkFilter::kShuffle) {
      *shuffled = true;
      break;
    }
    undo[steps++] = filters.filter[i];
  }
  // The bytes as each step leaves them: the stored ones, then `out` and
  // `scratch` in turn, so that the last step writes into `out`.
  const unsigned char* data = stored;
  std::size_t size = stored_size;
  const auto wrong_size = [&] { return "it holds " + std::to_string(size) + " bytes, not its " + std::to_string(bytes); };
  for (std::size_t j = 0; j < steps; ++j) {
    std::vector<unsigned char>* into = (steps - 1 - j) % 2 == 0 ? out : scratch;
    switch (undo[j]) {
      case ChunkFilter::kDeflate: {
        std::string fault = inflate_zlib(data, size, bytes, into);
        if (!fault.empty()) return fault;
        break;
      }
      case ChunkFilter::kShuffle:
        if (size != bytes) return wrong_size();
        into->resize(bytes);
        unshuffle_bytes(data, bytes, element_size, into->data());
        break;
    }
    data = into->data();
    size = bytes;
  }
  if (size != bytes) return wrong_size();
  if (steps == 0) out->assign(stored, stored + size);
  return {};
}
