// Malformed EOF files, end to end: each case is made from the precise-orbit
// excerpt (tests/fixtures/eof/s1a_poeorb_orbit_change.EOF) by a small edit,
// or packed from it, and run through the real executable. The orbit fails
// before the product is opened, so the product named is never read. Whole
// standard output, standard error and exit status are compared.
//
// Lines of the excerpt: 1 the XML declaration, 2 <Earth_Explorer_File>,
// 3-27 the header (24 Ref_Frame), 28 <Data_Block>, 29 <List_of_OSVs
// count="6">, then six records of 13 lines: record k from line 30 + 13(k-1)
// with TAI, UTC, UT1, Absolute_Orbit, X, Y, Z, VX, VY, VZ, Quality on the
// lines after it and </OSV> on its 13th line (record 3: lines 56-68, TAI on
// 57, UTC 58, X 61, Y 62, Z 63); 108 </List_of_OSVs>, 109 </Data_Block>,
// 110 </Earth_Explorer_File>.
#include <gtest/gtest.h>

#include <string>

#include "broken_files.hpp"
#include "orbit_format_runs.hpp"
#include "time/leap_seconds.hpp"
#include "run_tool.hpp"
#include "time/leap_seconds.hpp"

namespace quelmar_test {
namespace {

Lines excerpt() { return split_lines(read_fixture("eof/s1a_poeorb_orbit_change.EOF")); }

// The excerpt with lines `n`, `n` + 1, ... (from 1) replaced by `texts`.
std::string with_lines(int n, const Lines& texts) { return with_lines_replaced(excerpt(), n, texts); }
std::string with_line(int n, const std::string& text) { return with_lines(n, {text}); }

// The excerpt without lines `first` to `last` (from 1).
std::string without_lines(int first, int last) {
  Lines l = excerpt();
  l.erase(l.begin() + (first - 1), l.begin() + last);
  return joined(l);
}

// One case: its name, the bytes of excerpt.EOF, a shell command run in the
// test's folder that makes orbit.EOF from excerpt.EOF (empty: excerpt.EOF is
// orbit.EOF), the reader's line without "ERROR: " and "\n", and the last
// line, pointing to the fix, if any; run as a BrokenOrbit.
struct BrokenEof {
  const char* name;
  std::string content, packing, reason, hint = "";
  operator BrokenOrbit() const { return {name, content, packing, {}, reason, hint}; }
};

class BrokenEofFiles : public ::testing::TestWithParam<BrokenOrbit> {};

TEST_P(BrokenEofFiles, AreRefusedWithFileRecordLineAndFault) {
  expect_orbit_refused(GetParam(), orbit_format_named("eof"), "orbit.EOF", "excerpt.EOF");
}

const std::string kAt = " of file orbit.EOF";
const std::string kRecord3 = " in record 3 at line ";

// The excerpt with line `n` of record 3 replaced by `text`, refused for
// `fault` at that line.
BrokenEof in_record3(const char* name, int n, const std::string& text, const std::string& fault) {
  return {name, with_line(n, text), "", fault + kRecord3 + std::to_string(n) + kAt};
}

// The excerpt with `tai` as record 3's TAI (line 57), a time the reader
// cannot read.
BrokenEof invalid_tai(const char* name, const std::string& tai) {
  return in_record3(name, 57, "      <TAI>" + tai + "</TAI>", "Invalid TAI \"" + tai + "\"");
}

// A gzip-compressed tar archive (.TGZ) of the members given as NAME=SOURCE,
// made with Python's tarfile; `cut` > 0 keeps only its first `cut` bytes.
std::string tgz_of(const std::string& members, int cut = 0) {
  return "/usr/bin/python3 -c \"import io, sys, tarfile\nb = io.BytesIO()\n"
         "with tarfile.open(fileobj=b, mode='w:gz') as t:\n  for m in sys.argv[2:]: n, s = m.split('='); t.add(s, n)\n"
         "d = b.getvalue(); c = int(sys.argv[1]); open('orbit.EOF', 'wb').write(d[:c] if c else d)\" " +
         std::to_string(cut) + " " + members;
}

// The excerpt with its root's start and end tags (lines 2 and 110) replaced.
std::string with_root(const std::string& start_tag, const std::string& end_tag) {
  Lines l = excerpt();
  l.at(1) = start_tag;
  l.back() = end_tag;
  return joined(l);
}

// The excerpt in the newer form: <Earth_Observation_File> in the default
// namespace of the files that have it, its header <Earth_Observation_Header>.
Lines newer_excerpt() {
  Lines l = excerpt();
  for (std::string& line : l) {
    for (const char* name : {"Earth_Explorer_File", "Earth_Explorer_Header"}) {
      const std::size_t at = line.find(name);
      if (at != std::string::npos) line.replace(at, std::string(name).size(), std::string("Earth_Observation_") + (name + 15));
    }
  }
  l.at(1) = "<Earth_Observation_File xmlns=\"http://eop-cfi.esa.int/CFI\">";
  return l;
}

// A zip archive of the members given as NAME=SOURCE, made with Python's zipfile.
std::string zip_of(const std::string& members) {
  return "/usr/bin/python3 -c \"import sys, zipfile\nwith zipfile.ZipFile('orbit.EOF', 'w', zipfile.ZIP_DEFLATED) as z:"
         "\n  for m in sys.argv[1:]: n, s = m.split('='); z.writestr(n + '/', '') if s == 'DIR' else z.write(s, n)\" " +
         members;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenEofFiles,
    ::testing::Values(
        // The XML itself.
        BrokenEof{"Empty", "", "", "Invalid XML: no element found at line 1" + kAt},
        BrokenEof{"NotXml", "2016-05-16 00:00:00 516672000 0.000000 7628.137 0 0\n", "",
                  "Invalid XML: syntax error at line 1" + kAt,
                  "HINT: orbit.EOF is a pos_vek orbit file: give it with -posvek, not -eof\n"},
        BrokenEof{"CutShort", joined([] { Lines l = excerpt(); l.resize(62); return l; }()), "",
                  "Invalid XML: no element found at line 63" + kAt},
        BrokenEof{"CutInsideATag", joined(excerpt()).substr(0, 2000), "",
                  "Invalid XML: unclosed token at line 55" + kAt},
        BrokenEof{"UndefinedEntity", with_line(61, "      <X unit=\"m\">&x;</X>"), "",
                  "Invalid XML: undefined entity at line 61" + kAt},
        BrokenEof{"MismatchedTag", with_line(61, "      <X unit=\"m\">-6365046.806000</Y>"), "",
                  "Invalid XML: mismatched tag at line 61" + kAt},
        BrokenEof{"DocumentType", with_line(1, "<?xml version=\"1.0\" ?><!DOCTYPE a [<!ENTITY x \"y\">]>"), "",
                  "A document type declaration (<!DOCTYPE>) is not allowed in an EOF file at line 1" + kAt},
        // The root and the header.
        BrokenEof{"OtherRoot", with_root("<Earth_Explorer_Fil>", "</Earth_Explorer_Fil>"), "",
                  "Not an EOF file (the root element is <Earth_Explorer_Fil>, not <Earth_Explorer_File> or "
                  "<Earth_Observation_File>) at line 2" + kAt},
        BrokenEof{"OtherFrame", with_line(24, "      <Ref_Frame>EME2000</Ref_Frame>"), "",
                  "Reference frame \"EME2000\" is not supported (only EARTH_FIXED is) at line 24" + kAt},
        BrokenEof{"NoFrame", without_lines(23, 26), "",
                  "File orbit.EOF holds no Earth_Explorer_Header/Variable_Header/Ref_Frame: the frame of its positions is "
                  "not known"},
        // The newer root, namespaces.
        BrokenEof{"NewerRootNoFrame",
                  [] {
                    Lines l = newer_excerpt();
                    l.erase(l.begin() + 22, l.begin() + 26);
                    return joined(l);
                  }(),
                  "",
                  "File orbit.EOF holds no Earth_Observation_Header/Variable_Header/Ref_Frame: the frame of its "
                  "positions is not known"},
        BrokenEof{"NewerRootOtherFrame",
                  [] {
                    Lines l = newer_excerpt();
                    l.at(23) = "      <Ref_Frame>MEAN_DATE</Ref_Frame>";
                    return joined(l);
                  }(),
                  "", "Reference frame \"MEAN_DATE\" is not supported (only EARTH_FIXED is) at line 24" + kAt},
        BrokenEof{"OtherRootInANamespace",
                  with_root("<Earth_Explorer_Fil xmlns=\"http://eop-cfi.esa.int/CFI\">", "</Earth_Explorer_Fil>"), "",
                  "Not an EOF file (the root element is <Earth_Explorer_Fil>, not <Earth_Explorer_File> or "
                  "<Earth_Observation_File>) at line 2" + kAt},
        BrokenEof{"UndeclaredPrefix", with_root("<eop:Earth_Explorer_File>", "</eop:Earth_Explorer_File>"), "",
                  "Invalid XML: unbound prefix at line 2" + kAt},
        // The list and its count.
        BrokenEof{"NoListAtAll",
                  [] {
                    Lines l = excerpt();
                    l.at(28) = "  <OSVs count=\"6\">";
                    l.at(107) = "  </OSVs>";
                    return joined(l);
                  }(),
                  "", "File orbit.EOF holds no Data_Block/List_of_OSVs: no orbit records"},
        BrokenEof{"SecondList",
                  [] {
                    Lines l = excerpt();
                    l.insert(l.begin() + 108, "  <List_of_OSVs count=\"0\"></List_of_OSVs>");
                    return joined(l);
                  }(),
                  "", "Second List_of_OSVs at line 109" + kAt},
        BrokenEof{"NoCount", with_line(29, "  <List_of_OSVs>"), "", "List_of_OSVs without its count attribute at line 29" + kAt},
        BrokenEof{"CountNotANumber", with_line(29, "  <List_of_OSVs count=\"six\">"), "",
                  "Invalid count \"six\" of List_of_OSVs at line 29" + kAt},
        BrokenEof{"CountNegative", with_line(29, "  <List_of_OSVs count=\"-6\">"), "",
                  "Invalid count \"-6\" of List_of_OSVs at line 29" + kAt},
        BrokenEof{"CountOneMore", with_line(29, "  <List_of_OSVs count=\"7\">"), "",
                  "List_of_OSVs announces 7 records and holds 6 at line 108" + kAt},
        BrokenEof{"CutDownFile", with_line(29, "  <List_of_OSVs count=\"187\">"), "",
                  "List_of_OSVs announces 187 records and holds 6 at line 108" + kAt},
        // A record's fields.
        in_record3("UnitKm", 61, "      <X unit=\"km\">-6365046.806000</X>",
                   "Unit \"km\" of X is not supported (only m is)"),
        in_record3("NoUnit", 62, "      <Y>-3094061.551520</Y>", "Y without its unit attribute"),
        BrokenEof{"NoZ", without_lines(63, 63), "", "No Z" + kRecord3 + "56" + kAt},
        BrokenEof{"NoTime", without_lines(57, 58), "", "No TAI and no UTC" + kRecord3 + "56" + kAt},
        in_record3("SecondY", 63, "      <Y unit=\"m\">-3094061.551520</Y>", "Second Y"),
        in_record3("DecimalComma", 61, "      <X unit=\"m\">-6365046,806000</X>", "Invalid X \"-6365046,806000\""),
        in_record3("Infinity", 61, "      <X unit=\"m\">inf</X>", "Invalid X \"inf\""),
        in_record3("EmptyZ", 63, "      <Z unit=\"m\"></Z>", "Invalid Z \"\""),
        in_record3("OverlongX", 61, "      <X unit=\"m\">" + std::string(200, '1') + "</X>",
                   "Invalid X \"" + std::string(40, '1') + "...\""),
        in_record3("LineEndInX", 61, "      <X unit=\"m\">-6365046.806000\n1</X>", "Invalid X \"-6365046.806000?1\""),
        // A record's times.
        invalid_tai("TaiWithABlank", "TAI=2022-08-28 04:18:29.000000"),
        invalid_tai("TaiNamedUtc", "UTC=2022-08-28T04:18:29.000000"),
        invalid_tai("TaiNoSuchDay", "TAI=2022-02-29T04:18:29.000000"),
        invalid_tai("TaiBareFractionPoint", "TAI=2022-08-28T04:18:29."),
        in_record3("TaiSecond60", 57, "      <TAI>TAI=2022-08-28T04:18:60.000000</TAI>",
                   "Second 60 where no leap second is inserted"),
        in_record3("UtcSecond60", 58, "      <UTC>UTC=2022-08-28T04:17:60.000000</UTC>",
                   "Second 60 where no leap second is inserted"),
        in_record3("UtcOneSecondOff", 58, "      <UTC>UTC=2022-08-28T04:17:53.000000</UTC>",
                   "TAI and UTC are 36.000000 s apart, not TAI - UTC = 37 s"),
        in_record3("UtcAMicrosecondOff", 58, "      <UTC>UTC=2022-08-28T04:17:52.000001</UTC>",
                   "TAI and UTC are 36.999999 s apart, not TAI - UTC = 37 s"),
        BrokenEof{"UtcBefore1972", with_lines(57, {"", "      <UTC>UTC=1971-12-31T23:59:59.000000</UTC>"}), "",
                  "UTC epoch before 1972-01-01, where the leap-second table (" + current_leap_seconds().source +
                      ") begins" + kRecord3 + "58" + kAt},
        BrokenEof{"UtcPastTheLeapTable", with_lines(57, {"", "      <UTC>UTC=2099-01-01T00:00:00.000000</UTC>"}), "",
                  "UTC epoch at or after " + leap_table_expiry() + ", when the leap-second table (" +
                      current_leap_seconds().source +
                      ") expires: TAI - UTC is not known there (a newer tzdata package has a newer table)" + kRecord3 +
                      "58" + kAt},
        BrokenEof{"RepeatedEpoch",
                  with_lines(57, {"      <TAI>TAI=2022-08-28T04:18:19.000000</TAI>",
                                  "      <UTC>UTC=2022-08-28T04:17:42.000000</UTC>"}),
                  "", "Epoch not after the previous record's" + kRecord3 + "56" + kAt},
        // Opening and unpacking.
        BrokenEof{"Folder", "", "rm excerpt.EOF && mkdir orbit.EOF", "Could not open file orbit.EOF",
                  "HINT: orbit.EOF is a directory: -eof takes a file\n"},
        BrokenEof{"GzipCutShort", joined(excerpt()), "gzip -c excerpt.EOF | head -c 800 > orbit.EOF",
                  "Read error in file orbit.EOF: truncated gzip input"},
        BrokenEof{"ZipOfTwoOrbits", joined(excerpt()), zip_of("a.EOF=excerpt.EOF b.eof=excerpt.EOF"),
                  "Zip archive orbit.EOF holds 2 members ending in .EOF (a.EOF, b.eof): give the orbit file itself"},
        BrokenEof{"ZipWithoutOrbit", joined(excerpt()), zip_of("a.xml=excerpt.EOF README=excerpt.EOF"),
                  "Zip archive orbit.EOF holds 2 members, none ending in .EOF (a.xml, README): give the orbit file itself"},
        BrokenEof{"ZipOfAFolder", joined(excerpt()), zip_of("orbits=DIR"),
                  "Zip archive orbit.EOF holds no member: give the orbit file itself"},
        BrokenEof{"TgzOfTwoOrbits", joined(excerpt()), tgz_of("a.EOF=excerpt.EOF a.HDR=excerpt.EOF b.EOF=excerpt.EOF"),
                  "Tar archive orbit.EOF holds 2 members ending in .EOF (a.EOF, b.EOF): give the orbit file itself"},
        BrokenEof{"TgzWithoutOrbit", joined(excerpt()), tgz_of("a.HDR=excerpt.EOF a.DBL=excerpt.EOF"),
                  "Tar archive orbit.EOF holds 2 members, none ending in .EOF (a.HDR, a.DBL): give the orbit file "
                  "itself"},
        BrokenEof{"TgzOfNothing", joined(excerpt()), tgz_of(""),
                  "Tar archive orbit.EOF holds no member: give the orbit file itself"},
        BrokenEof{"TgzCutShort", joined(excerpt()), tgz_of("a.HDR=excerpt.EOF a.EOF=excerpt.EOF", 700),
                  "Read error in file orbit.EOF: truncated gzip input"},
        BrokenEof{"TgzOfABrokenOrbit", with_line(61, "      <X unit=\"km\">-6365046.806000</X>"),
                  tgz_of("S1A.HDR=excerpt.EOF S1A.EOF=excerpt.EOF"),
                  "Unit \"km\" of X is not supported (only m is)" + kRecord3 + "61" + kAt},
        BrokenEof{"ZipOfABrokenOrbit", with_line(61, "      <X unit=\"km\">-6365046.806000</X>"),
                  zip_of("orbits=DIR orbits/S1A.EOF=excerpt.EOF"),
                  "Unit \"km\" of X is not supported (only m is)" + kRecord3 + "61" + kAt}),
    broken_orbit_name);

}  // namespace
}  // namespace quelmar_test
