// Malformed DORIS orbit files, end to end: each case is made from a cut of
// a real file (tests/fixtures/doris: the Envisat precise orbit and the
// Jason-2 CNES bulletin, twelve records each) by a small edit, or packed
// from it, and run through the real executable. The orbit fails before the
// product is opened, so the product named is never read. Whole standard
// output, standard error and exit status are compared.
//
// Lines of both cuts: 1-35 the MPH (1 PRODUCT, 36 TOT_SIZE, 38 NUM_DSD),
// 42 SPH_DESCRIPTOR, the descriptors from 44 (DS_NAME; 48 DS_SIZE, 49
// NUM_DSR, 50 DSR_SIZE of the first). Envisat: records on lines 52-63 (the
// third, 22-JUL-2002 21:57:28, on 54). Jason-2: a second descriptor from 52
// (56 DS_SIZE, 57 NUM_DSR, 58 DSR_SIZE), the ENTETES line 60, records on
// lines 61-72 (the third on 63).
#include <gtest/gtest.h>

#include <string>

#include "broken_files.hpp"
#include "orbit_format_runs.hpp"
#include "time/leap_seconds.hpp"

namespace quelmar_test {
namespace {

Lines envisat() { return split_lines(read_fixture("doris/envisat_vor_12.txt")); }
Lines bulletin() { return split_lines(read_fixture("doris/ja2_por_12.txt")); }

// `lines` with line `n` (from 1) replaced by `text`.
std::string with_line(const Lines& lines, int n, const std::string& text) { return with_lines_replaced(lines, n, {text}); }

// `lines` with the text `from` of line `n` replaced by `to` (the line must hold it).
std::string edited(const Lines& lines, int n, const std::string& from, const std::string& to) {
  std::string line = lines.at(n - 1);
  const std::size_t at = line.find(from);
  if (at == std::string::npos) throw std::out_of_range("line " + std::to_string(n) + " does not hold " + from);
  return with_line(lines, n, line.replace(at, from.size(), to));
}

// `lines` without lines `first` to `last` (from 1), or with only the first `first` - 1 when `last` is 0.
std::string without_lines(Lines lines, int first, int last) {
  lines.erase(lines.begin() + (first - 1), last == 0 ? lines.end() : lines.begin() + last);
  return joined(lines);
}

const std::string kAt = " of file orbit.txt";
std::string at_line(int n) { return " at line " + std::to_string(n) + kAt; }

// A CNES bulletin case: the time scale given, as a bulletin needs it.
BrokenOrbit tai(BrokenOrbit c) {
  c.args = {"-doris-time", "tai"};
  return c;
}

class BrokenDorisFiles : public ::testing::TestWithParam<BrokenOrbit> {};

TEST_P(BrokenDorisFiles, AreRefusedWithFileLineAndField) {
  expect_orbit_refused(GetParam(), orbit_format_named("doris"), "orbit.txt", "excerpt.txt");
}

const std::string kEnvisatLength =
    "Record of 127 characters in data set \"DORIS PRECISE ORBIT\", whose DSR_SIZE is 129 bytes with the line end";

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenDorisFiles,
    ::testing::Values(
        // Not a DORIS file, or one of no product type in the table.
        BrokenOrbit{"html", with_line(envisat(), 1, "<html>"), "", {},
                    "Not a DORIS orbit file (its first line is not PRODUCT=\"...\")" + at_line(1)},
        BrokenOrbit{"other_product",
                    with_line(envisat(), 1, "PRODUCT=\"ASA_IMS_1PNUPA20030101_000000_000000000000_00000_00000_0000.N1\""),
                    "", {},
                    "Product \"ASA_IMS_1PNUPA20030101_000000_000000000000_00000_00000_0000.N1\" is of no DORIS orbit "
                    "product type quelmar reads (DOR_VOR_AX DOR_POR_AX JA2_VOR_AX JA2_POR_AX JA2_PRE_AX SRL_VOR_AX "
                    "SRL_POR_AX)" +
                        at_line(1)},
        // The header.
        BrokenOrbit{"unclosed_unit", edited(envisat(), 20, "<m>", "<m"), "", {},
                    "Invalid header line (not KEY=value)" + at_line(20)},
        BrokenOrbit{"unclosed_quote", edited(envisat(), 7, ".000000\"", ".000000"), "", {},
                    "Invalid header line (not KEY=value)" + at_line(7)},
        BrokenOrbit{"num_dsr_not_a_number", edited(envisat(), 49, "+0000000012", "+00000x0012"), "", {},
                    "Invalid NUM_DSR \"+00000x0012\"" + at_line(49)},
        BrokenOrbit{"num_dsr_negative", edited(envisat(), 49, "+0000000012", "-0000000012"), "", {},
                    "Invalid NUM_DSR \"-0000000012\"" + at_line(49)},
        BrokenOrbit{"num_dsd_disagrees", edited(envisat(), 38, "+0000000001", "+0000000002"), "", {},
                    "The header announces 2 data set descriptors (NUM_DSD) and holds 1 before its first record" +
                        at_line(52)},
        BrokenOrbit{"no_num_dsd", with_line(envisat(), 38, ""), "", {},
                    "The header has no NUM_DSD before its first record" + at_line(52)},
        BrokenOrbit{"no_num_dsr", with_line(envisat(), 49, ""), "", {},
                    "Data set descriptor \"DORIS PRECISE ORBIT\" at line 44 of file orbit.txt has no NUM_DSR"},
        BrokenOrbit{"ds_size_disagrees", edited(envisat(), 48, "1548", "1547"), "", {},
                    "Data set descriptor \"DORIS PRECISE ORBIT\" at line 44 of file orbit.txt: DS_SIZE is 1547 bytes, "
                    "not NUM_DSR x DSR_SIZE = 12 x 129"},
        BrokenOrbit{"header_cut", without_lines(envisat(), 31, 0), "", {},
                    "File orbit.txt ends after line 30 in its header, before any record (cut short?)"},
        BrokenOrbit{"empty", "", "", {}, "Empty file orbit.txt: no PDS header"},
        // The records.
        BrokenOrbit{"record_short", edited(envisat(), 54, "+01479 ", "+01479"), "", {}, kEnvisatLength + at_line(54)},
        BrokenOrbit{"record_cut", without_lines(envisat(), 63, 0) + envisat()[62].substr(0, 127), "", {},
                    kEnvisatLength + at_line(63)},
        BrokenOrbit{"month", edited(envisat(), 54, "JUL", "JUX"), "", {},
                    "Invalid date \"22-JUX-2002\" (field 1)" + at_line(54)},
        BrokenOrbit{"day_past_month", edited(envisat(), 54, "22-JUL", "31-JUN"), "", {},
                    "Invalid date \"31-JUN-2002\" (field 1)" + at_line(54)},
        BrokenOrbit{"x", edited(envisat(), 54, "+7101182.975", "+7101182.97x"), "", {},
                    "Invalid X \"+7101182.97x\" (field 5)" + at_line(54)},
        BrokenOrbit{"velocity", edited(envisat(), 54, "-1604.950903", "-1604,950903"), "", {},
                    "Invalid VY \"-1604,950903\" (field 9)" + at_line(54)},
        BrokenOrbit{"fields_run_together", edited(envisat(), 54, " +0222908.734 -0939301.629", "  +0222908.734-0939301.629"),
                    "", {}, "Invalid Y \"+0222908.734-0939301.629\" (field 6)" + at_line(54)},
        BrokenOrbit{"quality_flag", edited(envisat(), 54, "     3", "     x"), "", {},
                    "Invalid quality flag \"x\" (field 11)" + at_line(54)},
        BrokenOrbit{"second_60", edited(envisat(), 54, "21:57:28", "21:57:60"), "", {},
                    "Second 60 where no leap second is inserted" + at_line(54)},
        BrokenOrbit{"before_1972", edited(envisat(), 52, "2002", "1971"), "", {},
                    "UTC epoch before 1972-01-01, where the leap-second table (" + current_leap_seconds().source +
                        ") begins" + at_line(52)},
        BrokenOrbit{"out_of_order", edited(envisat(), 54, "21:57:28", "21:56:28"), "", {},
                    "Epoch not after the previous record's" + at_line(54)},
        // The counts.
        BrokenOrbit{"records_missing", without_lines(envisat(), 62, 63), "", {},
                    "File orbit.txt ends after line 61 with 10 of the 12 records that NUM_DSR announces for data set "
                    "\"DORIS PRECISE ORBIT\" (cut short?)"},
        BrokenOrbit{"record_more", joined(envisat()) + envisat()[62] + "\n", "", {},
                    "Line after the last of the records that the data sets' NUM_DSR announce" + at_line(64)},
        BrokenOrbit{"gzip_cut", joined(envisat()), "gzip -c excerpt.txt | head -c 1200 > orbit.txt", {},
                    "Read error in file orbit.txt after 0 lines: truncated gzip input"},
        // The time scale.
        BrokenOrbit{"envisat_tai", joined(envisat()), "", {"-doris-time", "tai"},
                    "File orbit.txt is an Envisat DORIS orbit (DOR_VOR_AX), whose epochs are UTC: -doris-time tai "
                    "contradicts it"},
        BrokenOrbit{"bulletin_without_time_scale", joined(bulletin()), "", {},
                    "File orbit.txt is a CNES orbit bulletin (JA2_POR_AX), which does not state the time scale of its "
                    "epochs: give it with -doris-time utc or -doris-time tai"},
        // A CNES bulletin's fixed-width records.
        tai({"bulletin_y", edited(bulletin(), 63, "4711866.9929", "4711866.99x9"), "", {},
             "Invalid Y \"4711866.99x9\" (columns 31-43)" + at_line(63)}),
        tai({"bulletin_day", edited(bulletin(), 63, "21357", "2135a"), "", {},
             "Invalid day \"2135a\" (columns 1-5)" + at_line(63)}),
        tai({"bulletin_second_past_day", edited(bulletin(), 63, "79080.000000", "86401.000000"), "", {},
             "Invalid second of day \"86401.000000\" (columns 6-17)" + at_line(63)}),
        tai({"bulletin_second_60_in_tai", edited(bulletin(), 63, "79080.000000", "86400.000000"), "", {},
             "Second 60 where no leap second is inserted" + at_line(63)}),
        tai({"bulletin_blank_field", edited(bulletin(), 63, "-3829.68915193", "              "), "", {},
             "Invalid VZ \"\" (columns 83-96)" + at_line(63)}),
        tai({"bulletin_header_record_short", edited(bulletin(), 60, "FES2004", "FES200"), "", {},
             "Record of 283 characters in data set \"ENTETES\", whose DSR_SIZE is 285 bytes with the line end" +
                 at_line(60)}),
        tai({"bulletin_records_missing", without_lines(bulletin(), 72, 72), "", {},
             "File orbit.txt ends after line 71 with 11 of the 12 records that NUM_DSR announces for data set "
             "\"BULLETINS\" (cut short?)"})),
    broken_orbit_name);

}  // namespace
}  // namespace quelmar_test
