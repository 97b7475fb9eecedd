#include "io/stdout_buffer.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

// Written out when this full: small pieces (the report of a short product,
// or of a product's last few hundred epochs) gather into writes of up to
// 1 MiB.
constexpr std::size_t kCapacity = std::size_t{1} << 20;
// Pieces of this size or more (a slice's report, 40 to 330 kB) are written
// as they are, not copied into the buffer first: the copy was of the whole
// report (280 MB on a 20 Hz day, 28 ms of the serial stage that writes it on
// the slices of 256 epochs of a run on 15 threads with a summary), and the
// first touch of each fresh page of the buffer a page fault, some 140 of
// them for a one-hour 1 Hz product.
constexpr std::size_t kDirectBytes = std::size_t{1} << 14;  // 16 KiB

struct Buffer {
  std::unique_ptr<char[]> data;  // allocated by the first small piece
  std::size_t used = 0;
  bool failed = false;
  bool interactive = false;  // a terminal: each piece is written at once
  bool started = false;      // bytes were given since the start (or stdout_restart)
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

// Looks at standard output before the first bytes since the start.
void start() {
  if (state.started) return;
  // Whatever stdio holds for standard output was written before these bytes.
  std::fflush(stdout);
  state.interactive = isatty(STDOUT_FILENO) != 0;
  state.started = true;
}

}  // namespace

bool stdout_flush() {
  write_all(state.data.get(), state.used);
  state.used = 0;
  return !state.failed;
}

bool stdout_write(const char* data, std::size_t size) {
  start();
  if (size < kDirectBytes && !state.interactive) {
    if (kCapacity - state.used < size) stdout_flush();
    if (!state.data) state.data = std::make_unique_for_overwrite<char[]>(kCapacity);
    std::memcpy(state.data.get() + state.used, data, size);  // small pieces gather into one write
    state.used += size;
    return !state.failed;
  }
  stdout_flush();
  write_all(data, size);
  return !state.failed;
}

void stdout_restart() {
  state.used = 0;
  state.failed = false;
  state.started = false;
}
