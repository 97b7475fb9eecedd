#include "report/ordered_chunks.hpp"

#include <utility>

void OrderedChunks::add(std::unique_ptr<DiffsChunk> chunk) {
  const std::size_t first = chunk->first;
  waiting_.emplace(first, std::move(chunk));
}

std::unique_ptr<DiffsChunk> OrderedChunks::next() {
  const auto it = waiting_.begin();
  if (it == waiting_.end() || it->first != next_epoch_) return nullptr;
  std::unique_ptr<DiffsChunk> chunk = std::move(it->second);
  waiting_.erase(it);
  next_epoch_ += chunk->count;
  return chunk;
}
