// What the tests of broken orbit files share: a good fixture's lines, edited
// in one place, and the leap-second table's expiry as the readers' messages
// name it.
#pragma once

#include <string>
#include <vector>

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

}  // namespace quelmar_test
