#include "io/stdout_buffer.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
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
  bool started = false;      // bytes were asked for since the start (or stdout_restart)
};

Buffer state;

// Writes `size` bytes at `data` to file descriptor 1, unless a write
// failed before; a failure is kept in state.failed.
void write_all(const char* data, std::size_t size) {
  std::size_t left = state.failed ? 0 : size;
  while (left > 0) {
    const ssize_t written = write(STDOUT_FILENO, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {  // no progress is a failure too, or this would loop forever
      state.failed = true;
      break;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

// Allocates the buffer on first use, and looks at standard output.
void start() {
  if (state.started) return;
  // Whatever stdio holds for standard output was written before these bytes.
  std::fflush(stdout);
  if (!state.data) state.data = std::make_unique_for_overwrite<char[]>(kCapacity);
  state.interactive = isatty(STDOUT_FILENO) != 0;
  state.started = true;
}

}  // namespace

char* stdout_room(std::size_t bytes) {
  start();
  if (kCapacity - state.used < bytes) stdout_flush();
  return state.data.get() + state.used;
}

void stdout_commit(const char* end) {
  state.used = static_cast<std::size_t>(end - state.data.get());
  if (state.interactive) stdout_flush();
}

bool stdout_flush() {
  write_all(state.data.get(), state.used);
  state.used = 0;
  return !state.failed;
}

bool stdout_write(const char* data, std::size_t size) {
  start();
  if (size <= kCapacity - state.used && !state.interactive) {
    std::memcpy(state.data.get() + state.used, data, size);  // small pieces gather into one write
    state.used += size;
    return !state.failed;
  }
  stdout_flush();
  write_all(data, size);  // a large piece goes out as it is, without a copy
  return !state.failed;
}

void stdout_restart() {
  state.used = 0;
  state.failed = false;
  state.started = false;
}
