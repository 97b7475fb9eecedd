#include "broken_files.hpp"

#include "time/leap_seconds.hpp"
#include "time/ntp_date.hpp"

namespace quelmar_test {

Lines split_lines(const std::string& text) {
  Lines lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

std::string joined(const Lines& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

std::string with_lines_replaced(Lines lines, int n, const Lines& texts) {
  for (std::size_t i = 0; i < texts.size(); ++i) lines.at(n - 1 + i) = texts[i];
  return joined(lines);
}

std::string leap_table_expiry() {
  return ntp_date(current_leap_seconds().expires_ntp);
}

}  // namespace quelmar_test
