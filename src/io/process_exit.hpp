// The process exit statuses of quelmar and the one place that ends the process
// (or, within a contained run, the run).
#pragma once

#include <functional>

// Exit statuses a calling script can rely on.
inline constexpr int kExitSuccess = 0;  // success, or the usage text was asked for
inline constexpr int kExitFailure = 1;  // bad command line, unreadable orbit file, failed conversion or report
inline constexpr int kExitNetcdf = 2;   // the product could not be read
// The run went well but compared no product epoch (an orbit of another day,
// an empty orbit): its report's RMS of zero is no result.
inline constexpr int kExitNothingCompared = 3;
// The report is complete, but its altitude differences are beyond any
// orbit's error (report/satellite_check.hpp): another satellite's orbit, or a
// wrong time, rather than a check.
inline constexpr int kExitBeyondOrbitError = 4;
// A comparison of sources (--compare) whose sources name different
// satellites (without -any-satellite): refused before anything is compared.
inline constexpr int kExitSourcesDiffer = 5;

// Ends the process with `status` after flushing standard output, so that
// everything reported so far reaches the caller before the exit status does.
// A note registered with set_exit_note is called first.
//
// Within run_contained, it ends the contained run instead of the process:
// the same note and flush, then it unwinds to run_contained (the RunEnded
// exception), whose callers' destructors close what the run had open.
[[noreturn]] void exit_process(int status);

// Registers `note` (null: none) to be called by exit_process with its status
// before the process ends, for a last line on standard error (a hint at the
// fix of a failure). It is called at most once: an exit_process called from
// within it ends the process without it.
void set_exit_note(void (*note)(int status));

// What exit_process throws within run_contained; nothing else catches it.
struct RunEnded {
  int status;
};

// Calls `run` as if it were a process of its own: returns the status that
// `run` returns, or the status of the exit_process that ended it. Standard
// output is flushed and the exit note cleared either way, so that the next
// run starts as a fresh process would. Contained runs may nest (an
// exit_process ends the innermost); they run one at a time, called from one
// thread (exit_process may be called on any of the run's threads: the thread
// pools of the run pass the exception back to their caller).
int run_contained(const std::function<int()>& run);
