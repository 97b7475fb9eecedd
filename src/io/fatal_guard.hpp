// A span of work in this process that a library may crash or never finish
// on a damaged input: while a guard is alive, either ends the process with
// a message of the caller's instead of a signal or a hang.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Names the file that a fatal end of a guarded span removes: a temporary
// output file that would otherwise be left half written (the -diffs file's).
// Null or "": none. The text is copied; one file at a time.
void remove_on_fatal_end(const char* path);

// While alive, a SIGSEGV, SIGBUS, SIGFPE or SIGILL raised in the process
// (the library's crash), or the span's lasting beyond `bound`, writes
// `crash_message` or `overrun_message` (whole lines, as they are) to
// standard error, removes the file named by remove_on_fatal_end, and ends
// the process with `status`, at once (_exit: no exit handlers run, no
// buffered output is written; standard output is flushed when the guard
// is made, so that what the run printed before it is kept).
//
// The signal handler does only what is safe in one (write, unlink, _exit)
// and runs on a stack of its own; the handlers there were before are put
// back when the guard ends. The bound is watched by a thread of the guard's,
// which ends with it. One guard at a time in a process; made and ended on
// the same thread, before the run starts threads of its own.
//
// Costs a thread's start and end and two sigaction calls a signal: some
// tens of microseconds, against the 2 to 25 ms of reading the product's
// header twice in a child process first.
class FatalGuard {
 public:
  FatalGuard(std::string crash_message, std::string overrun_message, std::chrono::milliseconds bound, int status);
  // Disarms the guard (disarm()).
  ~FatalGuard();
  // Ends the watch: stops and joins the watching thread and puts the signal
  // handlers and stack back. Idempotent.
  void disarm();
  FatalGuard(const FatalGuard&) = delete;
  FatalGuard& operator=(const FatalGuard&) = delete;

 private:
  std::string crash_message_;
  std::string overrun_message_;
  int status_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool ending_ = false;
  std::thread watch_;
};

// Disarms the guard alive in the process, if one is: exit_process calls it
// before the process ends, so that a fault the guarded work reports itself
// ends the process with no thread left watching.
void disarm_fatal_guard();
