// Diagnostic lines of the computations (an orbit that cannot be
// interpolated at an epoch, a position that cannot be converted) and the end
// of the process they may call for, with a way to hold both back.
//
// A computation that runs on several threads at once, over slices of epochs
// handled out of order, must still show its diagnostics in epoch order and
// end the process only where a single-threaded run would have ended it. A
// thread that holds a DiagnosticSink collects its diagnostics and any end of
// the process in that sink instead; whoever owns the slices replays them in
// order. A thread without a sink writes to standard error at once and ends
// the process at once, as a plain single-threaded program does.
#pragma once

#include <string>

// Collects the diagnostics of the thread that constructs it, until it is
// destroyed (on that same thread). Sinks do not nest.
class DiagnosticSink {
 public:
  DiagnosticSink();
  ~DiagnosticSink();
  DiagnosticSink(const DiagnosticSink&) = delete;
  DiagnosticSink& operator=(const DiagnosticSink&) = delete;

  // The diagnostic text collected, in the order it was written; nothing
  // after an end of the process was asked for.
  std::string text;
  // The status of the first end of the process asked for, or -1 when none was.
  int exit_status = -1;
};

// Writes the line(s) `text` to standard error, or into this thread's sink.
void write_diagnostic(const char* text);

// printf's formatting of `format` with its arguments, then as write_diagnostic.
[[gnu::format(printf, 1, 2)]] void write_diagnosticf(const char* format, ...);

// Ends the process with `status` through exit_process; on a thread that
// holds a sink, records `status` in it (unless one is recorded already) and
// returns instead: the caller then gives up its computation with a failure,
// and the sink's owner ends the process when it reaches this point.
void end_process_or_defer(int status);
