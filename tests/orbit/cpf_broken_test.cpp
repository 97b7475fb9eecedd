// Malformed CPF files, end to end: each case is made from the two-hour
// excerpt of the real Jason-3 prediction (tests/fixtures/cpf/jason3_2h.cne)
// by a small edit, or packed from it, and run through the real executable.
// The orbit fails before the product is opened, so the product named is
// never read. Whole standard output, standard error and exit status are
// compared.
//
// Lines of the excerpt: 1 H1, 2 H2, 3 H9, 4-11 "00" comments, then 30
// position records from line 12 (2018-06-13 00:00 UTC, MJD 58282) to line 41
// (06960 s), every 240 s, and "99" on line 42.
#include <gtest/gtest.h>

#include <string>

#include "broken_files.hpp"
#include "orbit_format_runs.hpp"
#include "run_tool.hpp"
#include "time/leap_seconds.hpp"

namespace quelmar_test {
namespace {

Lines excerpt() { return split_lines(read_fixture("cpf/jason3_2h.cne")); }

const std::string kH1 = "H1 CPF 2 CNE 2018 6 13 6 164 1 jason3 ";
// H2 without its last seven fields (step, TIV, target type, frame, rotation,
// centre of mass correction, location).
const std::string kH2Start = "H2 1600201 4379 41240 2018 6 13 0 0 0 2018 6 18 0 0 0";
// The third record (line 14) from its second field on, and its start.
const std::string kRecord3Start = "10 0 58282    480.000000  0";
const std::string kRecord3Position = "       4390666.845       3200241.457      -5479656.915";

// The excerpt with line `n` (from 1) replaced by `text`.
std::string with_line(int n, const std::string& text) { return with_lines_replaced(excerpt(), n, {text}); }

// The excerpt with line `n` removed.
std::string without_line(int n) {
  Lines l = excerpt();
  l.erase(l.begin() + (n - 1));
  return joined(l);
}

// The excerpt with `text` inserted as line `n`.
std::string with_line_inserted(int n, const std::string& text) {
  Lines l = excerpt();
  l.insert(l.begin() + (n - 1), text);
  return joined(l);
}

const std::string kAt = " of file orbit.cpf";
std::string at(int line) { return " at line " + std::to_string(line) + kAt; }

// One case: its name, the bytes of excerpt.cpf, a shell command that makes
// orbit.cpf from it (empty: excerpt.cpf is orbit.cpf), the reader's line
// without "ERROR: " and "\n", and the last line, if any; run as a BrokenOrbit.
struct BrokenCpf {
  const char* name;
  std::string content, packing, reason, hint = "";
  operator BrokenOrbit() const { return {name, content, packing, {}, reason, hint}; }
};

// The excerpt with H2's fields from the step on as `tail`, refused for `fault` at line 2.
BrokenCpf h2_tail(const char* name, const std::string& tail, const std::string& fault) {
  return {name, with_line(2, kH2Start + " " + tail), "", fault + at(2)};
}

// The excerpt with the third record as `text`, refused for `fault` at its line, 14.
BrokenCpf record3(const char* name, const std::string& text, const std::string& fault) {
  return {name, with_line(14, text), "", fault + at(14)};
}

class BrokenCpfFiles : public ::testing::TestWithParam<BrokenOrbit> {};

TEST_P(BrokenCpfFiles, AreRefusedWithFileLineAndField) {
  expect_orbit_refused(GetParam(), orbit_format_named("cpf"), "orbit.cpf", "excerpt.cpf");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenCpfFiles,
    ::testing::Values(
        // Not CPF, or not a version read.
        BrokenCpf{"Empty", "", "", "Empty file orbit.cpf: no CPF header"},
        BrokenCpf{"CrdFile", with_line(1, "H1 CRD 2 CNE 2018 6 13 6"), "",
                  "Not a CPF file (the first record is not H1 CPF)" + at(1)},
        BrokenCpf{"CommentFirst", with_line_inserted(1, "00 made by hand"), "",
                  "Not a CPF file (the first record is not H1 CPF)" + at(1)},
        BrokenCpf{"Version3", with_line(1, "H1 CPF 3 CNE 2018 6 13 6 164 1 jason3"), "",
                  "CPF version 3 is not supported (only 1 and 2 are)" + at(1)},
        BrokenCpf{"VersionNotANumber", with_line(1, "H1 CPF v2 CNE 2018 6 13 6 164 1 jason3"), "",
                  "Invalid version \"v2\" (field 3 of the H1 record)" + at(1)},
        // The header's records.
        BrokenCpf{"H1WithoutTarget", with_line(1, "H1 CPF 2 CNE 2018 6 13 6 164 1"), "",
                  "H1 record of 10 fields, too few for CPF version 2 (at least 11)" + at(1)},
        BrokenCpf{"H1BadMonth", with_line(1, "H1 CPF 2 CNE 2018 O6 13 6 164 1 jason3"), "",
                  "Invalid production month \"O6\" (field 6 of the H1 record)" + at(1)},
        BrokenCpf{"H1BadSubDaily", with_line(1, "H1 CPF 2 CNE 2018 6 13 6 164 jason3"), "",
                  "H1 record of 10 fields, too few for CPF version 2 (at least 11)" + at(1)},
        BrokenCpf{"H2OfVersion1", with_line(2, kH2Start + " 240 1 1 0 0 0"), "",
                  "H2 record of 22 fields, too few for CPF version 2 (at least 23)" + at(2)},
        BrokenCpf{"H2BadNorad", with_line(2, "H2 1600201 4379 4124O 2018 6 13 0 0 0 2018 6 18 0 0 0 240 1 1 0 0 0 1"),
                  "", "Invalid NORAD id \"4124O\" (field 4 of the H2 record)" + at(2)},
        BrokenCpf{"H2BadEndSecond", with_line(2, "H2 1600201 4379 41240 2018 6 13 0 0 0 2018 6 18 0 0 0.5 240 1 1 0 0 0 1"),
                  "", "Invalid end second \"0.5\" (field 16 of the H2 record)" + at(2)},
        h2_tail("TrueOfDate", "240 1 1 1 0 0 1",
                "Reference frame 1, true of date (field 20 of the H2 record), is not supported: only 0, Earth-fixed, "
                "and 2, mean of J2000, are"),
        h2_tail("UnknownFrame", "240 1 1 7 0 0 1",
                "Unknown reference frame 7 (field 20 of the H2 record; 0, 1 and 2 are defined)"),
        h2_tail("LunarEulerAngles", "240 1 1 0 1 0 1",
                "Rotational angle type 1 (field 21 of the H2 record) is not supported: only 0, none, is"),
        h2_tail("RetroreflectorPositions", "240 1 1 0 0 1 1",
                "Centre of mass correction applied (field 22 of the H2 record is 1): the positions are the "
                "retroreflector array's, not the centre of mass's"),
        h2_tail("BadCentreOfMassCorrection", "240 1 1 0 0 2 1",
                "Invalid centre of mass correction 2 (field 22 of the H2 record; 0 and 1 are defined)"),
        h2_tail("LunarOrbit", "240 1 1 0 0 0 2",
                "Target location 2 (field 23 of the H2 record) is not an Earth orbit (1)"),
        BrokenCpf{"NoH2", without_line(2), "", "CPF header without its H2 record" + at(2)},
        BrokenCpf{"SecondH2", with_line_inserted(3, excerpt().at(1)), "", "Second H2 record" + at(3)},
        BrokenCpf{"SecondH1", with_line_inserted(3, kH1), "", "Second H1 record" + at(3)},
        // The records' order.
        BrokenCpf{"NoH9", without_line(3), "", "Record 10 before the end of the header (H9)" + at(11)},
        BrokenCpf{"HeaderAmongRecords", with_line_inserted(20, "H5 0.5"), "",
                  "Header record H5 after the end of the header (H9)" + at(20)},
        BrokenCpf{"UnknownRecordType", with_line_inserted(20, "11 0 58282 0"), "",
                  "Unknown record type \"11\"" + at(20)},
        BrokenCpf{"UnknownHeaderRecord", with_line_inserted(3, "H7 0"), "", "Unknown record type \"H7\"" + at(3)},
        // A position record's fields.
        record3("SevenFields", kRecord3Start + "       4390666.845       3200241.457",
                "10 record of 7 fields, not 8"),
        record3("TransmitLeg", "10 1 58282    480.000000  0" + kRecord3Position,
                "Direction flag 1 (field 2 of the 10 record) is not read: only 0, instantaneous vectors at a common "
                "epoch, is"),
        record3("BadMjd", "10 0 5828.2    480.000000  0" + kRecord3Position,
                "Invalid MJD \"5828.2\" (field 3 of the 10 record)"),
        record3("HugeMjd", "10 0 99999999    480.000000  0" + kRecord3Position,
                "Invalid MJD \"99999999\" (field 3 of the 10 record)"),
        record3("DecimalCommaSecond", "10 0 58282    480,000000  0" + kRecord3Position,
                "Invalid second of day \"480,000000\" (field 4 of the 10 record)"),
        record3("NegativeSecond", "10 0 58282    -480.000000  0" + kRecord3Position,
                "Invalid second of day \"-480.000000\" (field 4 of the 10 record)"),
        record3("SecondBeyondTheLeapSecond", "10 0 58282  86401.000000  0" + kRecord3Position,
                "Invalid second of day \"86401.000000\" (field 4 of the 10 record)"),
        record3("LeapSecondWhereNoneIs", "10 0 58282  86400.000000  0" + kRecord3Position,
                "Second of day 86400.000000 (field 4 of the 10 record) on a day that ends without a leap second"),
        record3("BadLeapFlag", "10 0 58282    480.000000  x" + kRecord3Position,
                "Invalid leap second flag \"x\" (field 5 of the 10 record)"),
        record3("NegativeLeapFlag", "10 0 58282    480.000000  -1" + kRecord3Position,
                "Invalid leap second flag \"-1\" (field 5 of the 10 record)"),
        record3("LeapFlagOfAnotherYear", "10 0 58282    480.000000 36" + kRecord3Position,
                "Leap second flag 36 (field 5 of the 10 record) contradicts the leap-second table (" +
                    current_leap_seconds().source +
                    "): TAI - UTC is 37 s at this epoch, and no leap second of this day or of the file's span (H2) "
                    "makes it 36 s"),
        record3("DecimalCommaX", kRecord3Start + "       4390666,845       3200241.457      -5479656.915",
                "Invalid X \"4390666,845\" (field 6 of the 10 record)"),
        record3("InfiniteZ", kRecord3Start + "       4390666.845       3200241.457      inf",
                "Invalid Z \"inf\" (field 8 of the 10 record)"),
        record3("FortranExponentY", kRecord3Start + "       4390666.845       0.3200241457D+07      -5479656.915",
                "Invalid Y \"0.3200241457D+07\" (field 7 of the 10 record)"),
        record3("RepeatedEpoch", "10 0 58282    240.000000  0" + kRecord3Position, "Epochs must increase strictly"),
        record3("Before1972", "10 0 41000    480.000000  0" + kRecord3Position,
                "UTC epoch before 1972-01-01, where the leap-second table (" + current_leap_seconds().source +
                    ") begins"),
        record3("PastTheLeapTable", "10 0 88000    480.000000  0" + kRecord3Position,
                "UTC epoch at or after " + leap_table_expiry() + ", when the leap-second table (" +
                    current_leap_seconds().source +
                    ") expires: TAI - UTC is not known there (a newer tzdata package has a newer table)"),
        // The end, and the file as a whole.
        BrokenCpf{"No99", without_line(42), "", "File orbit.cpf ends after line 41 without its 99 record (cut short?)"},
        BrokenCpf{"CutInARecord", joined(excerpt()).substr(0, joined(excerpt()).find("-6044067.059")), "",
                  "10 record of 5 fields, not 8" + at(21)},
        BrokenCpf{"GzipCutShort", joined(excerpt()), "gzip -c excerpt.cpf | head -c 1000 > orbit.cpf",
                  "Read error in file orbit.cpf after 0 lines: truncated gzip input"},
        BrokenCpf{"Folder", "", "rm excerpt.cpf && mkdir orbit.cpf", "Could not open file orbit.cpf",
                  "HINT: orbit.cpf is a directory: -cpf takes a file\n"}),
    broken_orbit_name);

}  // namespace
}  // namespace quelmar_test
