#include "io/process_exit.hpp"

#include <cstdio>
#include <cstdlib>

#include "io/stdout_buffer.hpp"

namespace {

void (*exit_note)(int status) = nullptr;

}  // namespace

void set_exit_note(void (*note)(int status)) { exit_note = note; }

void exit_process(int status) {
  if (exit_note != nullptr) {
    void (*const note)(int) = exit_note;
    exit_note = nullptr;
    note(status);
  }
  // The report's buffer first: stdio is not written to while it holds bytes.
  stdout_flush();
  std::fflush(stdout);
  std::exit(status);
}
