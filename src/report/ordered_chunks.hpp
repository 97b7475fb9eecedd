// The -diffs file's chunks, which come out of their compression in any
// order, given back in product order: each as soon as every chunk before it
// is, so that the file is written in the same order, and so is the same byte
// for byte, however the chunks were scheduled.
#pragma once

#include <cstddef>
#include <map>
#include <memory>

#include "report/diffs_file.hpp"

class OrderedChunks {
 public:
  // Takes `chunk` (its epochs first ... first + count - 1 of the product),
  // one of consecutive chunks that start at the product's first epoch, each
  // given once.
  void add(std::unique_ptr<DiffsChunk> chunk);

  // The chunk next in product order, once given to add(), and then the one
  // after it; null while that chunk has not come yet.
  std::unique_ptr<DiffsChunk> next();

 private:
  std::map<std::size_t, std::unique_ptr<DiffsChunk>> waiting_;  // by first epoch
  std::size_t next_epoch_ = 0;  // the first epoch of the chunk next in order
};
