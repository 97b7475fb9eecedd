#include "thinned_eof.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string_view>
#include <vector>

#include "calendar_seconds.hpp"

namespace quelmar_test {
namespace {

// The text of element `name` inside `record` (from after its start tag to
// its end tag), or an empty view.
std::string_view element_text(std::string_view record, const std::string& name) {
  const std::size_t open = record.find("<" + name);
  if (open == std::string_view::npos) return {};
  const std::size_t start = record.find('>', open);
  const std::size_t end = record.find("</" + name + ">", open);
  if (start == std::string_view::npos || end == std::string_view::npos || end < start) return {};
  return record.substr(start + 1, end - start - 1);
}

// "TAI=yyyy-mm-ddThh:mm:ss.ffffff" as seconds since 2000-01-01 00:00:00 TAI.
bool tai_seconds(std::string_view field, double* seconds) {
  const std::string text(field);
  int year, month, day, hour, minute;
  double second;
  if (std::sscanf(text.c_str(), "TAI=%d-%d-%dT%d:%d:%lf", &year, &month, &day, &hour, &minute, &second) != 6)
    return false;
  if (!(second >= 0.0 && second < 60.0)) return false;
  return seconds_since_2000(year, month, day, hour, minute, second, seconds);
}

bool metres(std::string_view field, double* value) {
  const std::string text(field);
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0' && std::isfinite(*value);
}

}  // namespace

std::optional<ThinnedSp3> thin_eof(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (!in) {
    *error = "Could not read file " + path;
    return std::nullopt;
  }
  const std::string text = buffer.str();
  // Each record: from the start of the line of "<OSV>" to the line end after "</OSV>".
  struct Span {
    std::size_t begin, end;
  };
  std::vector<Span> records;
  for (std::size_t at = text.find("<OSV>"); at != std::string::npos; at = text.find("<OSV>", at)) {
    const std::size_t line_start = text.rfind('\n', at) + 1;  // npos + 1 is 0
    const std::size_t close = text.find("</OSV>", at);
    if (close == std::string::npos) break;
    std::size_t end = text.find('\n', close);
    end = end == std::string::npos ? text.size() : end + 1;
    records.push_back({line_start, end});
    at = end;
  }
  if (records.empty()) {
    *error = "No <OSV> element in file " + path;
    return std::nullopt;
  }
  ThinnedSp3 thinned;
  thinned.epochs = static_cast<std::int64_t>(records.size());
  std::string kept;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string_view record(text.data() + records[i].begin, records[i].end - records[i].begin);
    if (i % 2 == 0) {
      kept += record;
      ++thinned.kept_epochs;
      continue;
    }
    double tai = 0.0, x = 0.0, y = 0.0, z = 0.0;
    if (!tai_seconds(element_text(record, "TAI"), &tai) || !metres(element_text(record, "X"), &x) ||
        !metres(element_text(record, "Y"), &y) || !metres(element_text(record, "Z"), &z)) {
      *error = "Record " + std::to_string(i + 1) + " of file " + path + " does not parse";
      return std::nullopt;
    }
    thinned.left_out_tai.push_back(tai);
    thinned.left_out_position.push_back({x, y, z});
  }
  const std::string head = std::regex_replace(text.substr(0, records.front().begin), std::regex("count=\"[0-9]+\""),
                                              "count=\"" + std::to_string(thinned.kept_epochs) + "\"");
  thinned.text = head + kept + text.substr(records.back().end);
  return thinned;
}

}  // namespace quelmar_test
