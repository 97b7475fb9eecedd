// One stored chunk of a product variable, read as it is stored under the
// library's lock and decoded outside it, once, by the first thread that
// needs its values: the slices of epochs that lie in one chunk share it.
#pragma once

#include <cstddef>
#include <atomic>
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
  // on any thread, waits for the first to end (as do calls while
  // decode_unless_busy decodes it). Returns an empty text, or what
  // is wrong with the chunk (undo_chunk_filters), the same to every caller.
  const std::string& decode();

  // Decodes the chunk unless it is decoded already or being decoded on
  // another thread, and returns at once then: for a chunk decoded ahead of
  // the slices that need it, by a thread that has nothing better to wait for.
  void decode_unless_busy();

  // Once decode() has succeeded: the variable's elements first ... first +
  // count - 1 (in storage order, within this chunk) into `values`,
  // converted as the netCDF library converts them (exactly: the variable's
  // type reads into the values' type without loss, StoredChunks::variable).
  // Safe on any number of threads at once.
  void copy(std::size_t first, std::size_t count, std::int32_t values[]) const;
  void copy(std::size_t first, std::size_t count, double values[]) const;

 private:
  // The decoding itself, under decoding_, unless done already.
  void undo_filters();

  const StoredVariable& variable_;
  std::size_t index_;
  // Held while the chunk is decoded; `done` is set, under it, once it is.
  std::mutex decoding_;
  std::atomic<bool> done_ = false;
  StoredChunk stored_;               // freed once decoded
  std::vector<unsigned char> bytes_;  // the chunk's elements as stored, filters undone
  bool shuffled_ = false;             // but for the shuffle: bytes_ holds their byte planes
  std::string fault_;
};
