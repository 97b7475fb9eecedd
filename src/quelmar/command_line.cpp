#include "quelmar/command_line.hpp"

#include <cstdio>
#include <cstring>

namespace {

// One option that takes a value: its word, where its value goes, and whether
// the value is examined as a word of its own too (only "-posvek"'s is, as the
// tool has always done).
struct ValueOption {
  const char* word;
  const char* CommandLine::*value;
  bool value_is_also_a_word;
};

// Matched in this order against each word; the order matters only for
// "-posvek", whose value may itself be one of the later words.
constexpr ValueOption kValueOptions[] = {
    {"-posvek", &CommandLine::posvek, true},
    {"-netcdf", &CommandLine::netcdf, false},
    {"-summary", &CommandLine::summary, false},
    {"-sp3", &CommandLine::sp3, false},
    {"-sat", &CommandLine::sat, false},
};

constexpr const char* kHelpWords[] = {"-h", "-H", "-help"};

bool is_one_of(const char* word, const auto& words) {
  for (const char* w : words) {
    if (std::strcmp(word, w) == 0) return true;
  }
  return false;
}

}  // namespace

CommandLine scan_command_line(std::int32_t argc, const char* const argv[]) {
  CommandLine line;
  if (argc < 2) {
    line.help = true;
    return line;
  }
  for (std::int32_t i = 1; i < argc;) {
    if (is_one_of(argv[i], kHelpWords)) {
      line.help = true;
      return line;
    }
    std::int32_t next = i + 1;
    const char* word = argv[i];
    for (const ValueOption& option : kValueOptions) {
      if (std::strcmp(word, option.word) != 0) continue;
      if (next >= argc) return line;  // the last word: no value
      line.*option.value = argv[next];
      if (option.value_is_also_a_word) word = argv[next];
      ++next;
    }
    i = next;
  }
  return line;
}

void usage() {
  std::fputs(
      "\n"
      "Usage: this routine will interpolate a QXL 418Q pos_vek orbit file to epochs specified in an input netCDF file.\n"
      "       The routine returns the geodetic coordinates of the interpolated orbit.\n"
      "       The latitude, longitude and altitude are computed using the Earth's flattening coefficient and semi-major axis\n"
      "       specified in the global attributes of the netCDF file input.\n"
      "       The epochs in pos_vek orbit files are in GPS time since Jan 1, 2000 12:00:00.\n"
      "       The TAI epochs from the altimetry product files is used which are TAI time since Jan 1, 2000 00:00:00.\n"
      "       TAI time - GPS time = 19.0 secondsOptions:\n"
      "   -posvek: name of pos_vek orbit file in uncompressed format (required)\n"
      "   -netcdf:  name of netCDF altimetry file (required)\n"
      "Example:\n"
      "   ./quelmar.e -posvek 2016-05-16.QMR7.leo_ef.pos \\ \n",
      stdout);
  std::fputs("\n", stdout);
}
