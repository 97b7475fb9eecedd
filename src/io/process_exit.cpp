#include "io/process_exit.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "io/fatal_guard.hpp"
#include "io/stdout_buffer.hpp"

namespace {

void (*exit_note)(int status) = nullptr;

// How many run_contained calls are under way (a batch line may describe
// files, each described in a contained run of its own): exit_process then
// ends the innermost.
std::atomic<int> contained{0};

// The report's buffer first: stdio is not written to while it holds bytes.
void flush_standard_output() {
  stdout_flush();
  std::fflush(stdout);
}

}  // namespace

void set_exit_note(void (*note)(int status)) { exit_note = note; }

void exit_process(int status) {
  // A fault found while a guard watches (the product's header): the watch
  // ends before the process or the contained run does.
  disarm_fatal_guard();
  if (exit_note != nullptr) {
    void (*const note)(int) = exit_note;
    exit_note = nullptr;
    note(status);
  }
  flush_standard_output();
  if (contained.load() > 0) throw RunEnded{status};
  std::exit(status);
}

int run_contained(const std::function<int()>& run) {
  // Ends the containment however the run ends (another exception too).
  struct Containment {
    Containment() { ++contained; }
    ~Containment() {
      --contained;
      exit_note = nullptr;
      flush_standard_output();
      std::fflush(stderr);
    }
  } containment;
  try {
    return run();
  } catch (const RunEnded& ended) {
    return ended.status;
  }
}
