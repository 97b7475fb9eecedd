// One stored chunk of a product variable, read as it is stored under the
// library's lock and decoded outside it, once, by the first thread that
// needs its values: the slices of epochs that lie in one chunk share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "product/stored_chunks.hpp"

class DecodedChunk {
 public:
  // Chunk `index` of `variable` (whose description outlives the object), as
  // `stored` holds it (allocated).
  DecodedChunk(const StoredVariable& variable, std::size_t index, StoredChunk stored);

  // The chunk's index along its variable.
  std::size_t index() const { return index_; }

  // Undoes the chunk's filters, the first time it is called; any later call,
  // on any thread, waits for the first to end. Returns an empty text, or what
  // is wrong with the chunk (undo_chunk_filters), the same to every caller.
  const std::string& decode();

  // Once decode() has succeeded: the variable's elements first ... first +
  // count - 1 (in storage order, within this chunk) into `values`,
  // converted as the netCDF library converts them (exactly: the variable's
  // type reads into the values' type without loss, StoredChunks::variable).
  // Safe on any number of threads at once.
  void copy(std::size_t first, std::size_t count, std::int32_t values[]) const;
  void copy(std::size_t first, std::size_t count, double values[]) const;

 private:
  const StoredVariable& variable_;
  std::size_t index_;
  std::once_flag decoded_;
  StoredChunk stored_;               // freed once decoded
  std::vector<unsigned char> bytes_;  // the chunk's elements as stored, filters undone
  std::string fault_;
};
