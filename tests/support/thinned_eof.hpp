// The check of the EOF interpolation through the tool itself, as
// thinned_sp3.hpp does it for SP3: from a real EOF file, an EOF file keeping
// every second record, and the records left out, for a product whose epochs
// and positions are theirs (left_out_product of thinned_sp3.hpp).
//
// The left-out records are read from the XML text here, apart from
// quelmar's EOF reader (by plain text search), and their TAI= epochs
// converted with the C library's calendar: a fault in the reader's times or
// records shows as differences of metres, rather than cancelling out.
#pragma once

#include <optional>
#include <string>

#include "thinned_sp3.hpp"

namespace quelmar_test {

// Thins the EOF file `path` (plain text, every record with a TAI= time and
// X, Y, Z in m). The result's `text` is the EOF text keeping records 0, 2,
// 4, ... (each <OSV> element's lines as they are, the lines before the first
// and after the last unchanged but for the count attribute of List_of_OSVs);
// `epochs` and `kept_epochs` count records; the left-out records 1, 3, 5,
// ... give `left_out_tai` (TAI seconds since 2000-01-01 00:00:00) and
// `left_out_position` (m). Returns nothing, with `*error` set, when the file
// cannot be read, holds no <OSV> element, or a left-out record's TAI, X, Y
// or Z does not parse.
std::optional<ThinnedSp3> thin_eof(const std::string& path, std::string* error);

}  // namespace quelmar_test
