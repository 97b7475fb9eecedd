// A growable block of text that formatters write into in place: the report
// text of one slice of epochs, built on one thread and written out on another.
#pragma once

#include <cstddef>
#include <memory>

class TextBuffer {
 public:
  // Returns where the next `bytes` characters are to be written, with room
  // for at least `bytes` of them. Nothing is kept until commit() is called
  // with their end. The buffer grows (to twice its size, or more) when the
  // room is short; what was committed is kept.
  char* room(std::size_t bytes) {
    if (capacity_ - used_ < bytes) grow(bytes);
    return data_.get() + used_;
  }

  // Takes the characters from the last room() position up to `end`.
  void commit(const char* end) { used_ = static_cast<std::size_t>(end - data_.get()); }

  const char* data() const { return data_.get(); }
  std::size_t size() const { return used_; }

  // Forgets the text, keeping the memory for the next use.
  void clear() { used_ = 0; }

 private:
  void grow(std::size_t bytes);

  std::unique_ptr<char[]> data_;
  std::size_t used_ = 0;
  std::size_t capacity_ = 0;
};
