// Malformed OEMs, end to end: each case is made from a fixture by a small
// edit, or packed from it, and run through the real executable. The orbit
// fails before the product is opened, so the product named is never read.
// Whole standard output, standard error and exit status are compared.
//
// KVN cases edit oem/manoeuvre_itrf.oem: 1 CCSDS_OEM_VERS, 3-5 the header,
// 7-19 the first segment's metadata (10 CENTER_NAME, 11 REF_FRAME, 12
// TIME_SYSTEM, 13 START_TIME, 16 STOP_TIME), 21 a COMMENT, 22-32 its data
// lines (00:00 ... 00:10 UTC), 34-43 a covariance block, 45-54 the second
// segment's metadata (50 REF_FRAME, 52 START_TIME), 56-66 its data lines
// (00:10:37 ... 00:20:37 TAI; 57 with its units in brackets). XML cases edit
// oem/two_objects.xml: 3 <oem>, 11-20 the first segment's metadata, 21-82 its
// data (22-30 its first stateVector: 24 X, 26 Z).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "broken_files.hpp"
#include "orbit_format_runs.hpp"
#include "run_tool.hpp"
#include "time/leap_seconds.hpp"

namespace quelmar_test {
namespace {

// Both fixtures are read anew on each call, so a case edits its own copy and can't disturb
// another.
Lines kvn() { return split_lines(read_fixture("oem/manoeuvre_itrf.oem")); }
Lines xml() { return split_lines(read_fixture("oem/two_objects.xml")); }

// One line is swapped for one line, so the numbering holds and a fault found on the edited line is
// reported at `n` itself.
std::string kvn_line(int n, const std::string& text) { return with_lines_replaced(kvn(), n, {text}); }
std::string xml_line(int n, const std::string& text) { return with_lines_replaced(xml(), n, {text}); }
// The first `n` lines, then `more`.
std::string first_lines(const Lines& lines, int n, const Lines& more = {}) {
  Lines l(lines.begin(), lines.begin() + n);
  l.insert(l.end(), more.begin(), more.end());
  return joined(l);
}
std::string without(const Lines& lines, int first, int last) {
  Lines l = lines;
  l.erase(l.begin() + (first - 1), l.begin() + last);
  return joined(l);
}

const std::string kAt = " of file orbit.oem";
// The tail of most expected messages. Faults of the file as a whole, such as an empty file or an
// object that is not there, have no line and are written out without it.
std::string at(int line) { return " at line " + std::to_string(line) + kAt; }

// One case, run as a BrokenOrbit: its name, the bytes of excerpt.oem, the
// packing (empty: excerpt.oem is orbit.oem), the reader's line without
// "ERROR: " and "\n", the hint, and more arguments.
struct BrokenOem {
  const char* name;
  // `hint` and `args` have defaults so that most cases can stop after `reason`. A case that needs
  // arguments but expects no hint has to pass "" in between.
  std::string content, packing, reason, hint = "";
  std::vector<std::string> args = {};
  // The implicit conversion lets the value lists below hold BrokenOem while the suite's parameter
  // is BrokenOrbit. The order changes on the way: `args` goes before `reason` there, but comes
  // last here.
  operator BrokenOrbit() const { return {name, content, packing, args, reason, hint}; }
};

// One suite for both notations: the Kvn and Xml instantiations below feed the same test body.
class BrokenOemFiles : public ::testing::TestWithParam<BrokenOrbit> {};

TEST_P(BrokenOemFiles, AreRefusedWithFileLineAndFault) {
  expect_orbit_refused(GetParam(), orbit_format_named("oem"), "orbit.oem", "excerpt.oem");
}

// Shared by the TEME, TOD and MOD cases. Output is compared whole, so a change to the reader's
// list of frames or its wording has to be made here too.
const std::string kFrames =
    "(quelmar reads ITRF, ITRF-93, ITRF-97, ITRF2000, ITRF2005, ITRF2008, ITRF2014, ITRF2020, GCRF, ICRF or EME2000)";
const std::string kObjects = "JASON-3 (2016-002A) and SENTINEL-6A (2020-086A)";

INSTANTIATE_TEST_SUITE_P(
    Kvn, BrokenOemFiles,
    ::testing::Values(
        // The file and its header.
        BrokenOem{"Empty", "", "", "File orbit.oem is empty: no CCSDS_OEM_VERS line"},
        BrokenOem{"NotAnOem", "2016-05-16 00:00:00 516672000 0.000000 7628.137 0 0\n", "",
                  "Not a CCSDS OEM file (its first line is \"2016-05-16 00:00:00 516672000 0.000000 7...\", not "
                  "CCSDS_OEM_VERS = ...)" + at(1),
                  "HINT: orbit.oem is a pos_vek orbit file: give it with -posvek, not -oem\n"},
        BrokenOem{"Version4", kvn_line(1, "CCSDS_OEM_VERS = 4.0"), "",
                  "CCSDS_OEM_VERS \"4.0\" is not read (1.0, 2.0 or 3.0 are)" + at(1)},
        // Blocks cut short.
        BrokenOem{"CutInTheMetadata", first_lines(kvn(), 12), "", "File ends in the metadata of line 7 (no META_STOP)" + at(12)},
        BrokenOem{"CutInTheCovariance", first_lines(kvn(), 40), "",
                  "File ends in the covariance of line 34 (no COVARIANCE_STOP)" + at(40)},
        BrokenOem{"CutInADataLine", first_lines(kvn(), 27, {"2024-03-01T00:06:00.000 7284.757500 103"}), "",
                  "Data line of 2 numbers after its epoch, not 3, 6 or 9" + at(28)},
        BrokenOem{"GzipCutShort", joined(kvn()), "gzip -c excerpt.oem | head -c 900 > orbit.oem",
                  "Read error in file orbit.oem after 0 lines: truncated gzip input"},
        BrokenOem{"SecondMetaStop", kvn_line(20, "META_STOP"), "", "META_STOP without its start" + at(20)},
        BrokenOem{"SegmentWithoutStateVectors", without(kvn(), 20, 44), "",
                  "Segment of line 7 without state vectors" + at(20)},
        // The metadata.
        BrokenOem{"NoRefFrame", without(kvn(), 11, 11), "", "Metadata without REF_FRAME" + at(18)},
        BrokenOem{"SecondObjectId", kvn_line(18, "OBJECT_ID = 2016-011A"), "", "Second OBJECT_ID in the metadata" + at(18)},
        BrokenOem{"FrameTeme", kvn_line(11, "REF_FRAME = TEME"), "", "REF_FRAME \"TEME\" is not supported " + kFrames + at(11)},
        BrokenOem{"FrameTod", kvn_line(11, "REF_FRAME = TOD"), "", "REF_FRAME \"TOD\" is not supported " + kFrames + at(11)},
        BrokenOem{"FrameMod", kvn_line(11, "REF_FRAME = MOD"), "", "REF_FRAME \"MOD\" is not supported " + kFrames + at(11)},
        BrokenOem{"FramesOfTwoKinds", kvn_line(50, "REF_FRAME = EME2000"), "",
                  "REF_FRAME EME2000 of this segment is not of the frame of the previous ones: quelmar reads the "
                  "segments of an object in one frame" + at(50)},
        BrokenOem{"CenterMoon", kvn_line(10, "CENTER_NAME = MOON"), "", "CENTER_NAME \"MOON\" is not supported (only EARTH is)" + at(10)},
        BrokenOem{"TimeSystemUt1", kvn_line(12, "TIME_SYSTEM = UT1"), "",
                  "TIME_SYSTEM \"UT1\" is not supported (quelmar reads UTC, TAI, GPS or TT)" + at(12)},
        BrokenOem{"StopBeforeStart", kvn_line(16, "STOP_TIME = 2024-02-29T00:10:00.000"), "", "STOP_TIME before START_TIME" + at(16)},
        BrokenOem{"StartBefore1972", kvn_line(13, "START_TIME = 1971-12-31T23:59:59"), "",
                  "START_TIME: UTC epoch before 1972-01-01, where the leap-second table (" + current_leap_seconds().source +
                      ") begins" + at(13)},
        BrokenOem{"StopPastTheLeapTable", kvn_line(16, "STOP_TIME = 2099-01-01T00:00:00"), "",
                  "STOP_TIME: UTC epoch at or after " + leap_table_expiry() + ", when the leap-second table (" +
                      current_leap_seconds().source +
                      ") expires: TAI - UTC is not known there (a newer tzdata package has a newer table)" + at(16)},
        BrokenOem{"InvalidStartTime", kvn_line(13, "START_TIME = 2024-03-01 00:00:00"), "",
                  "Invalid START_TIME \"2024-03-01 00:00:00\"" + at(13)},
        // The data lines.
        BrokenOem{"NoSuchDay", kvn_line(25, "2024-02-30T00:03:00.000 7606.231019 523.604050 1176.033950"), "",
                  "Invalid epoch \"2024-02-30T00:03:00.000\"" + at(25)},
        BrokenOem{"Second60", kvn_line(23, "2024-03-01T00:00:60.000 7702.356167 175.263779 393.648892"), "",
                  "Second 60 where no leap second is inserted" + at(23)},
        BrokenOem{"DecimalComma", kvn_line(25, "2024-03-01T00:03:00.000 7606,231019 523.604050 1176.033950"), "",
                  "Invalid X \"7606,231019\"" + at(25)},
        BrokenOem{"UnitMm", kvn_line(57, "2024-03-01T00:11:37.000 6302212160 [mm] 1809.734691 4064.730667"), "",
                  "Unit \"mm\" of X is not supported (km or m are)" + at(57)},
        BrokenOem{"UnitNotClosed", kvn_line(57, "2024-03-01T00:11:37.000 6302.212160 [km 1809.734691 4064.730667"), "",
                  "Invalid data line \"2024-03-01T00:11:37.000 6302.212160 [km ...\"" + at(57)},
        BrokenOem{"TenNumbers", kvn_line(58, "2024-03-01T00:12:37.000 1 2 3 4 5 6 7 8 9 10"), "",
                  "Data line of more than 9 numbers" + at(58)},
        BrokenOem{"KeywordAmongTheData", kvn_line(24, "USEABLE_STOP_TIME = 2024-03-01T00:09:00.000"), "",
                  "Keyword USEABLE_STOP_TIME among the data lines" + at(24)},
        BrokenOem{"OutOfOrder",
                  [] {
                    Lines l = kvn();
                    std::swap(l.at(24), l.at(25));
                    return joined(l);
                  }(),
                  "", "Epoch not after the previous state vector's" + at(26)},
        BrokenOem{"BeforeStartTime", kvn_line(13, "START_TIME = 2024-03-01T00:00:30.000"), "",
                  "Epoch outside START_TIME ... STOP_TIME of its segment" + at(22)},
        BrokenOem{"SegmentGoesBack",
                  with_lines_replaced(kvn(), 52, {"START_TIME = 2024-03-01T00:09:37.000", "STOP_TIME = 2024-03-01T00:20:37.000",
                                                  "META_STOP", "", "2024-03-01T00:09:37.000 1 2 3"}),
                  "", "Epoch before the last one of the previous segment of object SENTINEL-3A" + at(56)},
        BrokenOem{"Folder", "", "rm excerpt.oem && mkdir orbit.oem", "Could not open file orbit.oem",
                  "HINT: orbit.oem is a directory: -oem takes a file\n"}),
    broken_orbit_name);

INSTANTIATE_TEST_SUITE_P(
    Xml, BrokenOemFiles,
    ::testing::Values(
        BrokenOem{"SeveralObjectsAndNoChoice", joined(xml()), "",
                  "File orbit.oem holds the orbits of 2 objects, " + kObjects +
                      ": choose one with -sat OBJECT_NAME or -sat OBJECT_ID"},
        BrokenOem{"ObjectNotThere", joined(xml()), "", "Object ISS is not in file orbit.oem, which holds " + kObjects, "",
                  {"-sat", "ISS"}},
        BrokenOem{"OtherRoot",
                  [] {
                    Lines l = xml();
                    l.at(2) = "<opm version=\"2.0\">";
                    l.at(l.size() - 1) = "</opm>";
                    return joined(l);
                  }(),
                  "", "Not a CCSDS OEM file (the root element is <opm>, not <oem> or <ndm>)" + at(3)},
        BrokenOem{"NoVersion", xml_line(3, "<oem xmlns=\"urn:ccsds:schema:ndmxml\">"), "",
                  "<oem> without its version attribute" + at(3), "", {"-sat", "JASON-3"}},
        BrokenOem{"UnitsMm", xml_line(24, "          <X units=\"mm\">7714.400000</X>"), "",
                  "Unit \"mm\" of X is not supported (km or m are)" + at(22), "", {"-sat", "JASON-3"}},
        BrokenOem{"NoZ", without(xml(), 26, 26), "", "stateVector without Z" + at(22), "", {"-sat", "JASON-3"}},
        BrokenOem{"SecondX", xml_line(25, "          <X units=\"km\">0.000000</X>"), "",
                  "Second X in one stateVector" + at(25), "", {"-sat", "JASON-3"}},
        BrokenOem{"DataBeforeMetadata",
                  [] {
                    Lines l = xml();
                    // The metadata, lines 11-20, after the data, lines 21-82.
                    std::rotate(l.begin() + 10, l.begin() + 20, l.begin() + 82);
                    return joined(l);
                  }(),
                  "", "State vector before the end of its segment's metadata" + at(12), "", {"-sat", "JASON-3"}},
        BrokenOem{"DocumentType", xml_line(1, "<?xml version=\"1.0\"?><!DOCTYPE oem [<!ENTITY x \"y\">]>"), "",
                  "A document type declaration (<!DOCTYPE>) is not allowed in an OEM file" + at(1)},
        BrokenOem{"CutShort", first_lines(xml(), 40), "", "Invalid XML: no element found" + at(41)},
        BrokenOem{"UndeclaredPrefix", xml_line(24, "          <ndm:X units=\"km\">7714.400000</ndm:X>"), "",
                  "Invalid XML: unbound prefix" + at(24)}),
    broken_orbit_name);

}  // namespace
}  // namespace quelmar_test
