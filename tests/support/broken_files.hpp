// What the tests of broken orbit files share: a good fixture's lines, edited
// in one place, the leap-second table's expiry as the readers' messages
// name it, and one broken file of a format run and refused.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "orbit/orbit_format.hpp"

namespace quelmar_test {

using Lines = std::vector<std::string>;

// The lines of `text`, each without its "\n"; a last line without one counts
// too.
Lines split_lines(const std::string& text);

// The lines, each ended by "\n".
std::string joined(const Lines& lines);

// `lines` with lines `n`, `n` + 1, ... (from 1) replaced by `texts`, joined.
// Throws std::out_of_range when a line to replace is not there.
std::string with_lines_replaced(Lines lines, int n, const Lines& texts);

// The expiry of the leap-second table the tool loads, "yyyy-mm-dd".
std::string leap_table_expiry();

// One broken orbit file and what quelmar says of it.
struct BrokenOrbit {
  const char* name;               // the case's name
  std::string content;            // the file's bytes
  // A shell command run in the test's folder that makes the orbit file from
  // the file of `content`; empty: that file is the orbit file.
  std::string packing;
  std::vector<std::string> args;  // more arguments ("-sat", "L39")
  std::string reason;             // the reader's line without "ERROR: " and "\n"
  std::string hint = "";          // the last line, pointing to the fix, if any
};

void PrintTo(const BrokenOrbit& c, std::ostream* os);

// The case's name, for the parameterised tests' names.
std::string broken_orbit_name(const ::testing::TestParamInfo<BrokenOrbit>& info);

// Runs quelmar in a new folder on the orbit file `file_name` of `format`
// (its option), made from `c` (its content written as `source_name`, then
// packed by c.packing; with no packing written as `file_name` itself), with
// the product product.nc, which is never read, and c.args: nothing on
// standard output, the reason, "ERROR: Could not read file <file_name>" and
// the hint on standard error, exit status 1.
void expect_orbit_refused(const BrokenOrbit& c, const OrbitFormat& format, const std::string& file_name,
                          const std::string& source_name);

}  // namespace quelmar_test
