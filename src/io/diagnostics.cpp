#include "io/diagnostics.hpp"

#include <cstdarg>
#include <cstdio>

#include "io/process_exit.hpp"

namespace {

// The sink of this thread, or null.
thread_local DiagnosticSink* current_sink = nullptr;

}  // namespace

DiagnosticSink::DiagnosticSink() { current_sink = this; }

DiagnosticSink::~DiagnosticSink() { current_sink = nullptr; }

void write_diagnostic(const char* text) {
  DiagnosticSink* const sink = current_sink;
  if (sink == nullptr) {
    std::fputs(text, stderr);
  } else if (sink->exit_status < 0) {  // what follows an end would never have been written
    sink->text += text;
  }
}

void write_diagnosticf(const char* format, ...) {
  char line[512];  // the diagnostics are single lines of a few numbers
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  write_diagnostic(line);
}

void end_process_or_defer(int status) {
  DiagnosticSink* const sink = current_sink;
  if (sink == nullptr) exit_process(status);
  if (sink->exit_status < 0) sink->exit_status = status;
}
