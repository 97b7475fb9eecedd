// A netCDF-4 product's variables as HDF5 stores them, chunk by chunk: the
// chunks read as they are stored (HDF5's direct chunk read), to be decoded
// outside the library's lock (chunk_filters.hpp, decoded_chunk.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "product/chunk_filters.hpp"

// How a stored element reads as the values quelmar takes.
enum class StoredType { kInt8, kUint8, kInt16, kUint16, kInt32, kUint32, kInt64, kFloat32, kFloat64 };

// Bytes of an element of `type`.
std::size_t stored_type_size(StoredType type);

// One variable whose chunks are read as they are stored: chunked along its
// first dimension, each chunk whole rows of a second dimension if it has
// one, so that chunk i holds the elements i * chunk_elements ...
// (i + 1) * chunk_elements - 1 of the variable in storage order.
struct StoredVariable {
  std::int64_t dataset = -1;       // the HDF5 dataset, open while the StoredChunks is
  StoredType type = StoredType::kInt32;
  std::size_t chunk_rows = 0;      // a chunk's length along the first dimension
  std::size_t cells = 1;           // elements per row (1 for a one-dimensional variable)
  std::size_t chunk_elements = 0;  // chunk_rows * cells
  std::size_t elements = 0;        // the variable's elements in all
  ChunkFilters filters;
};

// A chunk as read: its stored bytes and HDF5's mask of the filters skipped
// for it. A chunk the file does not hold (never written, all fill values)
// has `allocated` false.
struct StoredChunk {
  std::vector<unsigned char> bytes;
  unsigned skipped = 0;
  bool allocated = true;
};

// The product file opened a second time, read-only, by HDF5 itself (which
// shares the file the netCDF library has open). Not thread-safe, like the
// library: every member is called under netcdf_mutex() when other threads
// may call into the libraries.
class StoredChunks {
 public:
  // Opens `path` (an HDF5 file on disk that the netCDF library has open).
  // When HDF5 cannot, open() is false and nothing is read this way.
  explicit StoredChunks(const char* path);
  ~StoredChunks();
  StoredChunks(const StoredChunks&) = delete;
  StoredChunks& operator=(const StoredChunks&) = delete;

  bool open() const { return file_ >= 0; }

  // The variable at `path` in the file ("data_01/ku/ssha", "time"), whose
  // netCDF type reads into int32 (`integer`) or double exactly, of
  // `elements` elements with `cells` per row (1: one-dimensional), when its
  // chunks can be read as stored and decoded here: chunked as StoredVariable
  // says, little-endian, of a type that converts exactly, with filters all
  // in the table of chunk_filters.hpp. None otherwise (the library reads it).
  std::optional<StoredVariable> variable(const std::string& path, bool integer, std::size_t elements,
                                         std::size_t cells);

  // Reads chunk `index` of `variable` as it is stored into `chunk`. Returns
  // false when HDF5 fails, or the chunk is stored far larger than it is
  // (its place or its size in the file is damaged).
  bool read(const StoredVariable& variable, std::size_t index, StoredChunk* chunk);

 private:
  std::int64_t file_ = -1;             // the HDF5 file; -1: not open
  std::vector<std::int64_t> datasets_;  // the variables' datasets, closed with the file
};
