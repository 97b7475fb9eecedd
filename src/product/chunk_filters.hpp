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
// `element_size` bytes into `out` (resized to `bytes`); `scratch` is reused
// between calls. Returns an empty text, or what is wrong with the chunk
// ("its deflate stream does not inflate", "it inflates to more than its
// 262144 bytes", "it holds 100 bytes, not its 262144"): `out` is then
// unspecified. Safe on any number of threads at once for distinct buffers.
std::string undo_chunk_filters(const ChunkFilters& filters, unsigned skipped, const unsigned char* stored,
                               std::size_t stored_size, std::size_t bytes, std::size_t element_size,
                               std::vector<unsigned char>* out, std::vector<unsigned char>* scratch);
