// Work tried first in a child process of its own, so that a library that
// crashes or never returns on a damaged input ends only the child, and the
// caller can say so and go on.
#pragma once

#include <chrono>
#include <functional>

// How the child of run_bounded ended.
enum class ChildEnd {
  kEnded,       // the work came to an end of its own: it returned, or ended
                // its run through exit_process, or threw
  kCrashed,     // the child was killed by a signal, or stopped otherwise (a
                // sanitizer's report ends it with a status of its own)
  kOverran,     // the work had not ended within the bound; the child was killed
  kNotStarted,  // no child could be made (no pipe, no process): nothing ran
};

// Runs `work` in a child process (fork, no exec) and waits for it at most
// `bound` (> 0) of wall-clock time, then kills it (SIGKILL). The child's
// standard output and error go to /dev/null and it dumps no core; whatever
// the work does stays in the child, only how it ended comes back. Standard
// output and error are flushed before the fork, so that the child holds none
// of the caller's buffered output. The work runs within run_contained
// (process_exit.hpp), so that an exit_process ends the work, not the child's
// way of reporting it.
//
// The child has the calling thread alone: call it while no other thread of
// the process holds a lock the work may need (before a run starts its
// threads).
ChildEnd run_bounded(const std::function<void()>& work, std::chrono::milliseconds bound);
