#include "io/bounded_child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "io/process_exit.hpp"
#include "io/stdout_buffer.hpp"

namespace {

// The child's life: its output to /dev/null, no core file, the work, and a
// status of 0 for an end of the work's own. A crash inside the work never
// gets here.
[[noreturn]] void run_child(const std::function<void()>& work) {
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
  }
  const rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  try {
    run_contained([&] {
      work();
      return kExitSuccess;
    });
  } catch (...) {
    // An exception that escapes the work is an end of its own too: the
    // caller meets it again when it does the work itself.
  }
  // Without the exit handlers: the caller's files and libraries are not the
  // child's to close.
  _exit(kExitSuccess);
}

// Waits for the child `pid`, which holds the write end of the pipe whose
// read end is `end`, until the pipe closes (the child ended) or `bound` has
// passed. Returns whether it closed in time.
bool ended_within(int end, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd wait = {end, POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    char byte;
    const ssize_t got = read(end, &byte, 1);
    if (got == 0) return true;  // the child wrote nothing: its end closed as it ended
    if (got < 0 && errno != EINTR) return false;
  }
}

// The child's wait status, waited for through interruptions.
int reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

ChildEnd run_bounded(const std::function<void()>& work, std::chrono::milliseconds bound) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return ChildEnd::kNotStarted;
  stdout_flush();
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(ends[0]);
    run_child(work);
  }
  close(ends[1]);
  if (pid < 0) {
    close(ends[0]);
    return ChildEnd::kNotStarted;
  }
  const bool ended = ended_within(ends[0], bound);
  close(ends[0]);
  if (!ended) {
    kill(pid, SIGKILL);
    reap(pid);
    return ChildEnd::kOverran;
  }
  const int status = reap(pid);
  return WIFEXITED(status) && WEXITSTATUS(status) == kExitSuccess ? ChildEnd::kEnded : ChildEnd::kCrashed;
}
