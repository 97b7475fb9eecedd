#include "orbit/line_reading.hpp"

#include <string>

namespace {

// Writes "ERROR: `message`" and a newline to standard error; returns 1.
int write_plain_fault(const std::string& message) {
  std::fprintf(stderr, "ERROR: %s\n", message.c_str());
  return 1;
}

}  // namespace

int finish_lines(const char* path, long long lines, bool begun, bool ended, const char* name, const char* end,
                 int records) {
  if (!begun) return write_plain_fault(std::string("Empty file ") + path + ": no " + name + " header");
  if (!ended) {
    return write_plain_fault(std::string("File ") + path + " ends after line " + std::to_string(lines) +
                             " without its " + end + " (cut short?)");
  }
  std::printf("*** SUCCESS reading %s file. %d records\n", name, records);
  return 0;
}
