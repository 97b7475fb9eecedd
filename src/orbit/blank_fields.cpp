#include "orbit/blank_fields.hpp"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::int32_t split_blank_fields(std::string_view line, std::string_view* fields, std::int32_t max) {
  std::int32_t n = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i == line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && !is_blank(line[i])) ++i;
    if (n < max) fields[n] = line.substr(start, i - start);
    ++n;
  }
  return n;
}
