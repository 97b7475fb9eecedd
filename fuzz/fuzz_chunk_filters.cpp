// Fuzz target: undoing a stored chunk's filters (chunk_filters.hpp) on
// arbitrary stored bytes, as a damaged product file may hold them.
//
// Input: four control bytes, then the chunk's stored bytes.
//   byte 0: the filters, in the order they were applied: 0 none, 1 deflate,
//     2 shuffle then deflate, 3 shuffle;
//   byte 1: HDF5's mask of the filters skipped (bits 0 and 1);
//   byte 2: the element size, 1, 2, 4 or 8 bytes (bits 0-1);
//   byte 3: the chunk's elements, 1 to 256.
// Invariants: the chunk is decoded exactly when zlib (the library HDF5's
// deflate filter inflates with) inflates the stream, if one is to be
// inflated, to exactly the chunk's bytes, and the bytes are then zlib's,
// shuffled as the filter shuffled them, or else the stored bytes hold
// exactly the chunk's bytes; a refused chunk is told why. Nothing is read or
// written out of bounds (ASan).
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "harness.hpp"
#include "product/chunk_filters.hpp"

namespace {

constexpr std::size_t kControlBytes = 4;

// What zlib inflates the stream `in` to, with room for `bytes` + 1 bytes, or
// false when it is no complete zlib stream of at most that.
bool zlib_inflate(const std::uint8_t* in, std::size_t size, std::size_t bytes, std::vector<unsigned char>* out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  out->assign(bytes + 1, 0);
  z.next_in = const_cast<Bytef*>(in);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out->data();
  z.avail_out = static_cast<uInt>(out->size());
  const int status = inflate(&z, Z_FINISH);
  out->resize(z.total_out);
  inflateEnd(&z);
  return status == Z_STREAM_END;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quiet_fuzzer_arguments(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kControlBytes) return 0;
  ChunkFilters filters;
  switch (data[0] % 4) {
    case 1:
      filters.filter[filters.count++] = ChunkFilter::kDeflate;
      break;
    case 2:
      filters.filter[filters.count++] = ChunkFilter::kShuffle;
      filters.filter[filters.count++] = ChunkFilter::kDeflate;
      break;
    case 3:
      filters.filter[filters.count++] = ChunkFilter::kShuffle;
      break;
    default:
      break;
  }
  const unsigned skipped = data[1] & 3U;
  const std::size_t element = std::size_t{1} << (data[2] & 3U);
  const std::size_t bytes = (std::size_t{data[3]} + 1) * element;
  const std::uint8_t* stored = data + kControlBytes;
  const std::size_t stored_size = size - kControlBytes;

  std::vector<unsigned char> out, scratch;
  bool shuffled = false;
  const std::string fault =
      undo_chunk_filters(filters, skipped, stored, stored_size, bytes, element, &out, &scratch, &shuffled);

  // What the chunk must decode to: the stored bytes, inflated by zlib where
  // a deflate was applied.
  bool inflated = false;
  std::vector<unsigned char> expected(stored, stored + stored_size);
  for (std::size_t i = 0; i < filters.count; ++i) {
    if (filters.filter[i] == ChunkFilter::kDeflate && ((skipped >> i) & 1U) == 0) inflated = true;
  }
  const bool decodes = inflated ? zlib_inflate(stored, stored_size, bytes, &expected) && expected.size() == bytes
                                : stored_size == bytes;
  FUZZ_CHECK(fault.empty() == decodes, "decoded: " + fault);
  if (!decodes) return 0;
  FUZZ_CHECK(out == expected, "the bytes decoded differ from zlib's");
  const bool shuffle_applied = filters.count > 0 && filters.filter[0] == ChunkFilter::kShuffle && (skipped & 1U) == 0;
  FUZZ_CHECK(shuffled == shuffle_applied, "the shuffle left or undone wrongly");
  return 0;
}
