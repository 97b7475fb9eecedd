#include "io/stdout_buffer.hpp"

#include <cerrno>
#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

// Written out when this full: a day at 20 Hz, some 300 MB, in 1 MiB writes.
constexpr std::size_t kCapacity = std::size_t{1} << 20;

struct Buffer {
  std::unique_ptr<char[]> data;  // allocated by the first stdout_room
  std::size_t used = 0;
  bool failed = false;
  bool interactive = false;  // a terminal: each commit is written at once
};

Buffer state;

}  // namespace

char* stdout_room(std::size_t bytes) {
  if (!state.data) {
    // Whatever stdio holds for standard output was written before these bytes.
    std::fflush(stdout);
    state.data = std::make_unique_for_overwrite<char[]>(kCapacity);
    state.interactive = isatty(STDOUT_FILENO) != 0;
  }
  if (kCapacity - state.used < bytes) stdout_flush();
  return state.data.get() + state.used;
}

void stdout_commit(const char* end) {
  state.used = static_cast<std::size_t>(end - state.data.get());
  if (state.interactive) stdout_flush();
}

bool stdout_flush() {
  const char* next = state.data.get();
  std::size_t left = state.failed ? 0 : state.used;
  while (left > 0) {
    const ssize_t written = write(STDOUT_FILENO, next, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {  // no progress is a failure too, or this would loop forever
      state.failed = true;
      break;
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  state.used = 0;
  return !state.failed;
}
