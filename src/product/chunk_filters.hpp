// Undoing the filters of a chunk as HDF5 stores it, outside the library:
// the filters that netCDF-4 products use, in one table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A filter of HDF5's pipeline that quelmar undoes itself.
enum class ChunkFilter {
  kShuffle,  // HDF5's byte shuffle (filter 2): the bytes regrouped by their place in a value
  kDeflate,  // HDF5's deflate (filter 1): a zlib stream (RFC 1950)
};

// The filter of HDF5 filter id `id`, or none for a filter not undone here
// (a product using one is read through the library).
std::optional<ChunkFilter> chunk_filter(int id);

// The name of `filter` as a fault names it: "shuffle", "deflate".
const char* chunk_filter_name(ChunkFilter filter);

// A chunk's filters in the order they were applied when it was written
// (HDF5's pipeline order), at most kMaxChunkFilters of them.
inline constexpr std::size_t kMaxChunkFilters = 4;
struct ChunkFilters {
  ChunkFilter filter[kMaxChunkFilters] = {};
  std::size_t count = 0;
};

// Undoes `filters` on the `stored_size` bytes of `stored`, a chunk as HDF5
// stored it (the filters whose bit is set in `skipped`, HDF5's filter mask,
// were not applied to it), giving the chunk's `bytes` bytes of values of
// `element_size` bytes into `out` (resized to `bytes`); `scratch` is used
// only when two filters are undone. A shuffle applied first of all (as
// every shuffled product has it) is not undone: `shuffled` then says that
// `out` holds the byte planes (unshuffle_element gives a value from them),
// so that a reader of part of the chunk unshuffles that part alone.
// Returns an empty text, or what is wrong with the chunk ("its deflate
// stream does not inflate", "it inflates to more than its 262144 bytes",
// "it holds 100 bytes, not its 262144"): `out` is then unspecified. Safe on
// any number of threads at once for distinct buffers.
std::string undo_chunk_filters(const ChunkFilters& filters, unsigned skipped, const unsigned char* stored,
                               std::size_t stored_size, std::size_t bytes, std::size_t element_size,
                               std::vector<unsigned char>* out, std::vector<unsigned char>* scratch, bool* shuffled);

// The bytes of element `i` of the `elements` elements of `Size` bytes whose
// byte planes (every element's first byte, then every element's second, ...)
// start at `planes`, into `element`, as HDF5's shuffle took them apart.
template <std::size_t Size>
void unshuffle_element(const unsigned char* planes, std::size_t elements, std::size_t i, unsigned char element[Size]) {
  for (std::size_t b = 0; b < Size; ++b) element[b] = planes[b * elements + i];
}
