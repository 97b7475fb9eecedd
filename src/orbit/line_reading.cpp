#include "orbit/line_reading.hpp"

#include <cstdio>
#include <string>

int finish_lines(const char* path, long long lines, bool begun, bool ended, const char* name, const char* end,
                 int records) {
  if (!begun) return plain_fault(std::string("Empty file ") + path + ": no " + name + " header");
  if (!ended) {
    return plain_fault(std::string("File ") + path + " ends after line " + std::to_string(lines) +
                             " without its " + end + " (cut short?)");
  }
  std::printf("*** SUCCESS reading %s file. %d records\n", name, records);
  return 0;
}
