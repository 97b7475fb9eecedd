#include "same_outputs.hpp"

#include <netcdf.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "run_tool.hpp"

namespace quelmar_test {

std::string diffs_bytes(const std::filesystem::path& path) {
  int ncid = -1;
  EXPECT_EQ(nc_open(path.c_str(), NC_WRITE, &ncid), NC_NOERR);
  std::size_t length = 0;
  EXPECT_EQ(nc_inq_attlen(ncid, NC_GLOBAL, "history", &length), NC_NOERR);
  const std::string same(length, 'h');
  EXPECT_EQ(nc_redef(ncid), NC_NOERR);
  EXPECT_EQ(nc_put_att_text(ncid, NC_GLOBAL, "history", same.size(), same.c_str()), NC_NOERR);
  EXPECT_EQ(nc_close(ncid), NC_NOERR);
  return read_file(path);
}

void expect_same_text(const std::string& text, const std::string& expected, const char* what) {
  if (text == expected) return;
  std::size_t at = 0;
  while (at < text.size() && at < expected.size() && text[at] == expected[at]) ++at;
  // The start of the line that holds byte `at` (npos + 1 is 0: the first line).
  const std::size_t from = at == 0 ? 0 : expected.rfind('\n', at - 1) + 1;
  const auto line_at = [from](const std::string& s) { return s.substr(from, s.find('\n', from) - from); };
  ADD_FAILURE() << what << " differs from byte " << at << " (of " << text.size() << ", expected "
                << expected.size() << "), line " << std::count(expected.begin(), expected.begin() + from, '\n') + 1
                << ":\n  " << line_at(text) << "\nexpected:\n  " << line_at(expected);
}

}  // namespace quelmar_test
