#include "broken_files.hpp"

#include "run_tool.hpp"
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

void PrintTo(const BrokenOrbit& c, std::ostream* os) { *os << c.name; }

std::string broken_orbit_name(const ::testing::TestParamInfo<BrokenOrbit>& info) { return info.param.name; }

void expect_orbit_refused(const BrokenOrbit& c, const OrbitFormat& format, const std::string& file_name,
                          const std::string& source_name) {
  TempDir dir;
  if (c.packing.empty()) {
    dir.write(file_name, c.content);
  } else {
    dir.write(source_name, c.content);
    ASSERT_EQ(run_program("/bin/sh", {"-c", c.packing}, dir.path()).status, 0) << c.packing;
  }
  std::vector<std::string> args = {format.option, file_name, "-netcdf", "product.nc"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const ToolRun run = run_quelmar(args, dir.path());
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "ERROR: " + c.reason + "\nERROR: Could not read file " + file_name + "\n" + c.hint);
  EXPECT_EQ(run.status, 1);
}

}  // namespace quelmar_test
