#include "io/fatal_guard.hpp"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "io/stdout_buffer.hpp"

namespace {

// The signals of a crash inside a library.
constexpr std::array<int, 4> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// Room for the path of the file to remove: PATH_MAX and its NUL.
constexpr std::size_t kPathRoom = 4096 + 1;

// What a fatal end does, set before the handlers are installed and read in
// them: plain storage, no allocation in a handler.
char g_remove[kPathRoom] = "";
const char* g_crash_message = nullptr;
std::size_t g_crash_length = 0;
int g_status = 1;

// The stack the handler runs on: a crash may come from a stack run out.
constexpr std::size_t kHandlerStack = 64 * 1024;
alignas(16) char g_stack[kHandlerStack];

// What the process had before the guard: its handlers and its signal stack
// (a sanitizer's, say), put back as they were.
struct sigaction g_before[kCrashSignals.size()];
stack_t g_stack_before;

// The guard alive, for disarm_fatal_guard; null when none is.
FatalGuard* g_active = nullptr;

// Writes `length` bytes of `text` to standard error, through interruptions;
// safe in a signal handler.
void write_safely(const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(STDERR_FILENO, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

// The fatal end, from the handler or the watching thread.
[[noreturn]] void end_fatally(const char* message, std::size_t length) {
  write_safely(message, length);
  if (g_remove[0] != '\0') unlink(g_remove);
  _exit(g_status);
}

void on_crash(int) { end_fatally(g_crash_message, g_crash_length); }

}  // namespace

void remove_on_fatal_end(const char* path) {
  if (path == nullptr || std::strlen(path) >= kPathRoom) {
    g_remove[0] = '\0';
    return;
  }
  std::memcpy(g_remove, path, std::strlen(path) + 1);
}

FatalGuard::FatalGuard(std::string crash_message, std::string overrun_message, std::chrono::milliseconds bound,
                       int status)
    : crash_message_(std::move(crash_message)), overrun_message_(std::move(overrun_message)), status_(status) {
  stdout_flush();
  std::fflush(stdout);
  std::fflush(stderr);
  g_crash_message = crash_message_.c_str();
  g_crash_length = crash_message_.size();
  g_status = status_;
  stack_t stack = {};
  stack.ss_sp = g_stack;
  stack.ss_size = sizeof g_stack;
  sigaltstack(&stack, &g_stack_before);
  struct sigaction action = {};
  action.sa_handler = on_crash;
  action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (std::size_t k = 0; k < kCrashSignals.size(); ++k) sigaction(kCrashSignals[k], &action, &g_before[k]);
  g_active = this;
  watch_ = std::thread([this, bound] {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!ended_.wait_for(lock, bound, [this] { return ending_; })) {
      end_fatally(overrun_message_.c_str(), overrun_message_.size());
    }
  });
}

FatalGuard::~FatalGuard() { disarm(); }

void disarm_fatal_guard() {
  if (g_active != nullptr) g_active->disarm();
}

void FatalGuard::disarm() {
  if (!watch_.joinable()) return;
  g_active = nullptr;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  ended_.notify_one();
  watch_.join();
  for (std::size_t k = 0; k < kCrashSignals.size(); ++k) sigaction(kCrashSignals[k], &g_before[k], nullptr);
  sigaltstack(&g_stack_before, nullptr);
}
