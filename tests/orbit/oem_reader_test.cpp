// The OEM reader on the real ISS ephemeris (both forms), and on fixtures of
// what the real file does not show: segments cut by a manoeuvre, useable
// spans, covariance blocks, TAI, GPS and TT epochs, several objects. Values
// are those of the files' own lines, converted by hand (a position in km as
// the reader takes it: the number, times 1000).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "captured_read.hpp"
#include "orbit/oem_reader.hpp"
#include "orbit/orbit_format.hpp"
#include "orbit_records.hpp"
#include "run_tool.hpp"

namespace {

using quelmar_test::fixture_path;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// GPS seconds since 2000-01-01 12:00:00 of 2024-02-16 00:00:00 GPS (8812
// days after 2000-01-01) and of 2024-03-01 00:00:00 GPS (14 days later);
// in 2024 GPS = UTC + 18 s.
constexpr double kFeb16 = 8812.0 * 86400.0 - 43200.0;
constexpr double kMar01 = 8826.0 * 86400.0 - 43200.0;
constexpr double kGpsMinusUtc = 18.0;

struct Read {
  quelmar_test::CapturedRead r;
  OrbitFacts facts;
};

Read read_oem(const std::filesystem::path& path, const char* object = nullptr) {
  Read read;
  const OrbitFormat& format = *orbit_format_of_json_name("oem");
  read.r = quelmar_test::captured_read(
      [&](OrbitTable* orbit) { return format.read(orbit, path.c_str(), OrbitRequest{object}, &read.facts); });
  return read;
}

// The real ephemeris beside the project; empty when it is not there.
std::filesystem::path real_iss(const char* suffix) {
  const std::filesystem::path path = fixture_path("../../../shared/data/orbits/ISS.OEM_J2K_EPH_20240216." + std::string(suffix));
  return std::filesystem::exists(path) ? path : std::filesystem::path();
}

TEST(OemReader, RealIssEphemerisInBothFormsAlike) {
  const std::filesystem::path kvn = real_iss("txt"), xml = real_iss("xml");
  if (kvn.empty() || xml.empty()) GTEST_SKIP() << "the real orbits of ../shared/data/orbits are not here";
  const Read k = read_oem(kvn), x = read_oem(xml);
  for (const Read* r : {&k, &x}) {
    EXPECT_EQ(r->r.status, 0);
    EXPECT_EQ(r->r.out, "*** SUCCESS reading OEM file. 5822 records\n");
    EXPECT_EQ(r->r.err, "");
    ASSERT_EQ(r->r.orbit.size(), 5822);
    const OrbitTable& o = r->r.orbit;
    EXPECT_TRUE(o.segment_starts.empty());
    // 2024-02-16T12:00:00.000 UTC, -4986.025943021530 -3800.911823677580 2615.050785230240 km.
    EXPECT_EQ(o.t[0], kFeb16 + 43200.0 + kGpsMinusUtc);
    EXPECT_EQ(o.x[0], -4986.025943021530 * 1000.0);
    EXPECT_EQ(o.y[0], -3800.911823677580 * 1000.0);
    EXPECT_EQ(o.z[0], 2615.050785230240 * 1000.0);
    // The reboost of 2024-02-24: 240 s steps, then 2 s from 00:21:00, and
    // one of 0.57 s at 00:35:00.570.
    const double feb24 = kFeb16 + 8.0 * 86400.0 + kGpsMinusUtc;
    EXPECT_EQ(o.t[2707], feb24 + 20.0 * 60.0);
    EXPECT_EQ(o.t[2708], feb24 + 21.0 * 60.0);
    EXPECT_EQ(o.t[2709], feb24 + 21.0 * 60.0 + 2.0);
    EXPECT_EQ(o.x[2709], 5043.867589677740 * 1000.0);
    EXPECT_EQ(o.t[3128], feb24 + 35.0 * 60.0);
    EXPECT_EQ(o.t[3129], feb24 + 35.0 * 60.0 + 0.57);
    // 2024-03-02T12:00:00.000, 4440.157809925650 613.511150702811 -5111.652297106430 km.
    EXPECT_EQ(o.t[5821], kMar01 + 86400.0 + 43200.0 + kGpsMinusUtc);
    EXPECT_EQ(o.z[5821], -5111.652297106430 * 1000.0);
    EXPECT_EQ(r->facts.frame, ReferenceFrame::kEme2000);
    EXPECT_EQ(r->facts.satellites, std::vector<std::string>{"ISS"});
    EXPECT_EQ(orbit_class_name(orbit_class_of(*orbit_format_of_json_name("oem"), r->facts)), std::string("unknown"));
  }
  // The XML writes its dates by day of the year, and the same numbers with
  // one digit more, which may round to the neighbouring double.
  EXPECT_EQ(k.r.orbit.t, x.r.orbit.t);
  for (std::int32_t i = 0; i < k.r.orbit.size(); ++i) {
    EXPECT_NEAR(k.r.orbit.x[i], x.r.orbit.x[i], 1e-8) << i;
    EXPECT_NEAR(k.r.orbit.y[i], x.r.orbit.y[i], 1e-8) << i;
    EXPECT_NEAR(k.r.orbit.z[i], x.r.orbit.z[i], 1e-8) << i;
  }
  // The provenance: the header, the metadata as written, then the COMMENT lines.
  const Pairs kvn_head = {{"creation_date", "2024-02-16T18:58:31.010"}, {"originator", "NASA/JSC/FOD/TOPO"},
                          {"object_name", "ISS"},      {"object_id", "1998-067-A"},
                          {"center_name", "Earth"},    {"ref_frame", "EME2000"},
                          {"time_system", "UTC"},
                          {"comment", "Source: This file was produced by the TOPO office within FOD at JSC."}};
  ASSERT_EQ(k.facts.provenance.size(), 7u + 31u);
  EXPECT_EQ(Pairs(k.facts.provenance.begin(), k.facts.provenance.begin() + 8), kvn_head);
  EXPECT_EQ(k.facts.provenance.back(), (std::pair<std::string, std::string>{"comment", "End sequence of events"}));
  ASSERT_EQ(x.facts.provenance.size(), 7u + 30u);
  EXPECT_EQ(x.facts.provenance[0], (std::pair<std::string, std::string>{"creation_date", "2024-047T18:58:31.010Z"}));
  EXPECT_EQ(x.facts.provenance[1], (std::pair<std::string, std::string>{"originator", "JSC"}));
  EXPECT_EQ(x.facts.provenance[7], (std::pair<std::string, std::string>{"comment", "Units are in kg and m^2"}));
}

TEST(OemReader, CutsOfTheRealFileInBothForms) {
  for (const char* name : {"oem/iss_cut.txt", "oem/iss_cut.xml"}) {
    SCOPED_TRACE(name);
    const Read r = read_oem(fixture_path(name));
    EXPECT_EQ(r.r.status, 0);
    ASSERT_EQ(r.r.orbit.size(), 12);
    EXPECT_EQ(r.r.orbit.t[11] - r.r.orbit.t[0], 11 * 240.0);
    // 2024-02-16T12:44:00.000 5625.962249301430 3342.148665283860 -1837.072042379990 km.
    EXPECT_EQ(r.r.orbit.y[11], 3342.148665283860 * 1000.0);
  }
}

TEST(OemReader, SegmentsOfAManoeuvreWithinTheirUseableSpans) {
  const Read r = read_oem(fixture_path("oem/manoeuvre_itrf.oem"));
  ASSERT_EQ(r.r.status, 0) << r.r.err;
  EXPECT_EQ(r.r.out, "*** SUCCESS reading OEM file. 20 records\n");
  const OrbitTable& o = r.r.orbit;
  // Segment 1 (UTC) within its useable 00:01 ... 00:09, 9 of its 11 lines;
  // segment 2 (TAI), whole, from the manoeuvre's 00:10:37 TAI = 00:10:00 UTC.
  ASSERT_EQ(o.size(), 20);
  EXPECT_EQ(o.segment_starts, std::vector<std::int32_t>{9});
  EXPECT_EQ(o.t[0], kMar01 + 60.0 + kGpsMinusUtc);
  EXPECT_EQ(o.x[0], 7702.356167 * 1000.0);
  EXPECT_EQ(o.t[8], kMar01 + 9.0 * 60.0 + kGpsMinusUtc);
  EXPECT_EQ(o.t[9], kMar01 + 10.0 * 60.0 + 37.0 - 19.0);
  EXPECT_EQ(o.x[9], 6540.902774 * 1000.0);  // the line with accelerations
  // The line with its units in brackets.
  EXPECT_EQ(o.x[10], 6302.212160 * 1000.0);
  EXPECT_EQ(o.y[10], 1809.734691 * 1000.0);
  EXPECT_EQ(o.z[10], 4064.730667 * 1000.0);
  EXPECT_EQ(o.t[19], kMar01 + 20.0 * 60.0 + 37.0 - 19.0);
  EXPECT_EQ(r.facts.frame, ReferenceFrame::kEarthFixed);
  EXPECT_EQ(r.facts.satellites, std::vector<std::string>{"SENTINEL-3A"});
  const Pairs provenance = {
      {"comment", "Hand-made after the message's standard: a manoeuvre at 00:10 UTC ends the first segment"},
      {"creation_date", "2024-061T10:00:00"},
      {"originator", "QUELMAR TESTS"},
      {"message_id", "OEM-2024-0001"},
      {"object_name", "SENTINEL-3A"},
      {"object_id", "2016-011A"},
      {"center_name", "EARTH"},
      {"ref_frame", "ITRF2014"},
      {"time_system", "UTC"},
      {"comment", "Before the manoeuvre"},
      {"comment", "After the manoeuvre, in TAI"},
      {"time_system", "TAI"},
  };
  EXPECT_EQ(r.facts.provenance, provenance);
}

TEST(OemReader, ByteOrderMarkAndCrLfLineEnds) {
  // The manoeuvre's message as a Windows editor saves it.
  std::string text = "\xef\xbb\xbf";
  for (const char c : quelmar_test::read_fixture("oem/manoeuvre_itrf.oem")) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
  quelmar_test::TempDir dir;
  const Read windows = read_oem(dir.write("windows.oem", text));
  const Read plain = read_oem(fixture_path("oem/manoeuvre_itrf.oem"));
  ASSERT_EQ(windows.r.status, 0) << windows.r.err;
  EXPECT_EQ(quelmar_test::records_of(windows.r.orbit), quelmar_test::records_of(plain.r.orbit));
  EXPECT_EQ(windows.facts.provenance, plain.facts.provenance);
}

TEST(OemReader, OneOfSeveralObjectsByNameOrId) {
  const std::filesystem::path path = fixture_path("oem/two_objects.xml");
  // Jason-3: two segments in GPS time, sharing the boundary's epoch 00:05.
  for (const char* object : {"JASON-3", "2016-002A"}) {
    const Read r = read_oem(path, object);
    ASSERT_EQ(r.r.status, 0) << r.r.err;
    const OrbitTable& o = r.r.orbit;
    ASSERT_EQ(o.size(), 10);
    EXPECT_EQ(o.segment_starts, std::vector<std::int32_t>{6});
    EXPECT_EQ(o.t[0], kMar01);
    EXPECT_EQ(o.t[5], kMar01 + 300.0);
    EXPECT_EQ(o.t[6], kMar01 + 300.0);
    EXPECT_EQ(o.x[0], 7714.4 * 1000.0);
    EXPECT_EQ(r.facts.satellites, (std::vector<std::string>{"JASON-3", "SENTINEL-6A"}));
    const Pairs provenance = {{"comment", "Two objects in one message"}, {"creation_date", "2024-061T10:00:00Z"},
                              {"originator", "QUELMAR TESTS"},           {"comment", "Jason-3 in GPS time"},
                              {"object_name", "JASON-3"},                {"object_id", "2016-002A"},
                              {"center_name", "EARTH"},                  {"ref_frame", "ITRF2020"},
                              {"time_system", "GPS"}};
    EXPECT_EQ(r.facts.provenance, provenance);
  }
  // Sentinel-6A in TT: GPS = TT - 32.184 s - 19 s.
  const Read s6 = read_oem(path, "2020-086A");
  ASSERT_EQ(s6.r.status, 0) << s6.r.err;
  ASSERT_EQ(s6.r.orbit.size(), 4);
  EXPECT_TRUE(s6.r.orbit.segment_starts.empty());
  EXPECT_NEAR(s6.r.orbit.t[0], kMar01 - 51.184, 1e-6);
  EXPECT_NEAR(s6.r.orbit.t[3] - s6.r.orbit.t[0], 180.0, 1e-6);
}

TEST(OemReader, ContentOfEitherForm) {
  struct Case {
    const char* start;
    bool kvn, xml;
  };
  const Case cases[] = {
      {"CCSDS_OEM_VERS = 2.0\n", true, false},
      {"\xef\xbb\xbf\n  \r\nCCSDS_OEM_VERS = 3.0\r\n", true, false},
      {"CCSDS_OPM_VERS = 2.0\n", false, false},
      {"<?xml version=\"1.0\"?>\n<!-- a comment -->\n<oem version=\"2.0\">", false, true},
      {"<ndm>\n  <oem id=\"CCSDS_OEM_VERS\" version=\"2.0\">", false, true},
      {"<ndm:ndm xmlns:ndm=\"urn:x\"><ndm:oem version=\"2.0\">", false, true},
      {"<ndm><opm version=\"2.0\">", false, false},
      {"<Earth_Explorer_File>", false, false},
      {"<oemx>", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(starts_as_oem_kvn(c.start), c.kvn) << c.start;
    EXPECT_EQ(starts_as_oem_xml(c.start), c.xml) << c.start;
    EXPECT_EQ(orbit_format_starting(c.start) == orbit_format_of_json_name("oem"), c.kvn || c.xml) << c.start;
  }
}

}  // namespace
