#include "io/captured_output.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "io/stdout_buffer.hpp"

namespace {

// Bytes read back from the memory file at a time.
constexpr std::size_t kReadBytes = 4096;

// What stdio and the report's buffer hold goes out to descriptors 1 and 2
// before they are pointed elsewhere, the report's buffer first (stdio is
// not written to while it holds bytes).
void flush_streams() {
  stdout_flush();
  std::fflush(stdout);
  std::fflush(stderr);
}

}  // namespace

CapturedOutput::CapturedOutput() {
  saved_out_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  saved_err_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  null_ = open("/dev/null", O_WRONLY | O_CLOEXEC);
  memory_ = memfd_create("quelmar-captured-stderr", MFD_CLOEXEC);
  ok_ = saved_out_ >= 0 && saved_err_ >= 0 && null_ >= 0 && memory_ >= 0;
  if (!ok_) error_ = std::strerror(errno);
}

CapturedOutput::~CapturedOutput() {
  end();
  for (const int fd : {saved_out_, saved_err_, null_, memory_}) {
    if (fd >= 0) close(fd);
  }
}

void CapturedOutput::begin() {
  if (!ok_ || capturing_) return;
  flush_streams();
  // The memory file is emptied for each capture, so it holds one at most.
  ftruncate(memory_, 0);
  lseek(memory_, 0, SEEK_SET);
  dup2(null_, STDOUT_FILENO);
  dup2(memory_, STDERR_FILENO);
  capturing_ = true;
}

std::string CapturedOutput::end() {
  if (!capturing_) return {};
  flush_streams();
  dup2(saved_out_, STDOUT_FILENO);
  dup2(saved_err_, STDERR_FILENO);
  capturing_ = false;
  std::string text;
  char block[kReadBytes];
  for (off_t at = 0;;) {
    const ssize_t got = pread(memory_, block, sizeof block, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(block, static_cast<std::size_t>(got));
    at += got;
  }
  return text;
}
