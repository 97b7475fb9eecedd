// The pos_vek reader: records, conversion to metres, the record limit and
// every way a file can be rejected, with the messages a user sees.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "captured_read.hpp"
#include "orbit/orbit_table.hpp"
#include "orbit/readposvekfile.hpp"
#include "orbit_records.hpp"
#include "run_tool.hpp"

namespace {

using quelmar_test::captured_read;
using quelmar_test::CapturedRead;
using quelmar_test::OrbitRecords;
using quelmar_test::records_of;
using quelmar_test::TempDir;

// The outcome of one call of the reader.
struct ReadResult {
  int status;
  std::int32_t count;
  std::string out;
  std::string err;
  OrbitRecords records;
};

constexpr std::int32_t kUntouched = -12345;

// The table's records on success; on failure none, and kUntouched as the count.
ReadResult read_orbit(const std::string& path, std::int32_t maxrecords = kPosvekMaxRecords) {
  const CapturedRead read =
      captured_read([&](OrbitTable* orbit) { return readposvekfile(orbit, path.c_str(), maxrecords); });
  ReadResult r{read.status, kUntouched, read.out, read.err, {}};
  if (r.status == 0) {
    r.count = read.orbit.size();
    r.records = records_of(read.orbit);
  }
  return r;
}

ReadResult read_text(const std::string& text, std::int32_t maxrecords = kPosvekMaxRecords) {
  TempDir dir;
  return read_orbit(dir.write("orbit.pos", text).string(), maxrecords);
}

std::string lines(int count, int first_epoch = 0) {
  std::string s;
  for (int i = 0; i < count; ++i) s += "d t " + std::to_string(first_epoch + i) + " 0 7000 0 0\n";
  return s;
}

TEST(ReadPosvek, StoresEpochsAndMetresInFileOrder) {
  const ReadResult r = read_text(
      "2016-05-16 00:00:00 12 0.5 0.5 -0.25 0.1\n"
      "2016-05-16 00:00:10 22 0.000000 6378.137 -1e3 0x1p-2 extra fields 1 2 3\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "*** SUCCESS reading pos-vek file. 2 records\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(r.records.t, (std::vector<double>{12.5, 22.0}));
  EXPECT_EQ(r.records.x, (std::vector<double>{500.0, 6378137.0}));
  EXPECT_EQ(r.records.y, (std::vector<double>{-250.0, -1e6}));
  EXPECT_EQ(r.records.z, (std::vector<double>{100.0, 250.0}));
}

TEST(ReadPosvek, EmptyFileHasNoRecords) {
  const ReadResult r = read_text("");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(r.out, "*** SUCCESS reading pos-vek file. 0 records\n");
}

TEST(ReadPosvek, BlankLinesAndLineEndsAreNotRecords) {
  // White-space-only lines are skipped but still counted as lines; CR LF,
  // tabs and a last line without its line end are all accepted.
  const ReadResult r = read_text("\n \t\r\na b 1 0 1 2 3\r\n\r\na\tb\t2\t0\t1\t2\t3\n\n\na b 3 .25 1 2 3");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.records.t, (std::vector<double>{1.0, 2.0, 3.25}));
  EXPECT_EQ(r.out, "*** SUCCESS reading pos-vek file. 3 records\n");
}

// LF, CR LF and a lone CR each end a line, once: the records read and the
// line numbers of the messages show where the lines end.
TEST(ReadPosvek, EveryKindOfLineEnd) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<double> epochs;  // when read
    int bad_line;                // otherwise: the line the message names
  };
  // The reader takes the file in fills of 65536 bytes: a first line of 65535
  // bytes puts its line end's first byte last in the first fill.
  const std::string fill_line = "a b 1 0 1 2 3 " + std::string(65535 - 14, 'x');
  const std::vector<Case> cases = {
      {"CR only", "a b 1 0 1 2 3\ra b 2 0 1 2 3\ra b 3 0 1 2 3\r", {1, 2, 3}, 0},
      {"CR only, last line without one", "a b 1 0 1 2 3\ra b 2 0 1 2 3", {1, 2}, 0},
      {"mixed", "a b 1 0 1 2 3\ra b 2 0 1 2 3\r\na b 3 0 1 2 3\n\ra b 4 0 1 2 3\r\r", {1, 2, 3, 4}, 0},
      {"CR only, line numbers", "a b 1 0 1 2 3\r\rbad\ra b 2 0 1 2 3\r", {}, 3},
      {"CR LF, line numbers", "a b 1 0 1 2 3\r\n\r\nbad\r\n", {}, 3},
      {"LF CR is two line ends", "a b 1 0 1 2 3\n\rbad\n", {}, 3},
      {"CR LF across two fills", fill_line + "\r\nbad\n", {}, 2},
      {"CR last in a fill", fill_line + "\rbad\n", {}, 2},
      {"CR LF across two fills, read", fill_line + "\r\na b 2 0 1 2 3\r\n", {1, 2}, 0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.write("orbit.pos", c.text).string();
    const ReadResult r = read_orbit(path);
    if (c.bad_line == 0) {
      EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
      EXPECT_EQ(r.records.t, c.epochs) << c.name;
    } else {
      EXPECT_EQ(r.status, 1) << c.name;
      EXPECT_EQ(r.err, "ERROR: Invalid record at line " + std::to_string(c.bad_line) + " of file " + path + "\n")
          << c.name;
    }
  }
  // Many fills of CR-ended lines: every record, in order.
  std::string many;
  std::vector<double> epochs;
  for (int i = 0; i < 5000; ++i) {
    many += "2016-05-16 00:00:00 " + std::to_string(i) + " 0.000000 7000.000000 0.000000 0.000000\r";
    epochs.push_back(i);
  }
  const ReadResult r = read_text(many);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.records.t, epochs);
}

TEST(ReadPosvek, VeryLongLineIsOneRecord) {
  const std::string tail(5000, 'x');
  const ReadResult r = read_text("a b 1 0 1 2 3 " + tail + "\na b 2 0 1 2 3\n" + std::string(1000, 'w') + " b 3 0 1 2 3\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.count, 3);
}

TEST(ReadPosvek, RecordLimitCountsRecordLinesOnly) {
  // Exactly the limit succeeds, blank lines included anywhere.
  EXPECT_EQ(read_text(lines(3) + "\n  \n", 3).status, 0);
  // One more record line fails on the limit, whatever it holds.
  for (const char* extra : {"a b 3 0 7000 0 0\n", "garbage\n", "a b 0 0 7000 0 0\n"}) {
    const ReadResult r = read_text(lines(3) + std::string(extra), 3);
    EXPECT_EQ(r.status, 1) << extra;
    EXPECT_EQ(r.count, kUntouched);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ERROR: Reset orbit dimension to > 3\n");
  }
}

TEST(ReadPosvek, FullCapacityFileAndOneMore) {
  const ReadResult full = read_text(lines(kPosvekMaxRecords));
  EXPECT_EQ(full.status, 0);
  EXPECT_EQ(full.out, "*** SUCCESS reading pos-vek file. 30000 records\n");
  const ReadResult over = read_text(lines(kPosvekMaxRecords + 1));
  EXPECT_EQ(over.status, 1);
  EXPECT_EQ(over.err, "ERROR: Reset orbit dimension to > 30000\n");
}

// Lines that are not records; each is line 3 of its file, after a blank line.
TEST(ReadPosvek, RejectsLinesThatAreNotRecords) {
  const std::vector<std::string> bad = {
      "a b 1 0 1 2",                      // six fields
      "# header line",                    // text
      "a b 1.0 0 1 2 3",                  // whole seconds not an integer
      "a b 1 0 1 2 3km",                  // trailing characters
      "a b 2147483648 0 1 2 3",           // seconds beyond 32 bits
      "a b -2147483649 0 1 2 3",          // below 32 bits
      "a b 0x10 0 1 2 3",                 // seconds are decimal
      "a b 1 0 inf 2 3",                  // not finite
      "a b 1 0 1 nan 3",                  // not finite
      "a b 1 0 1 2 1e999",                // overflows
      "a b 1 0 1 2 1e306",                // finite km but no finite metre value
      std::string("a b 1 0 1 2\0 3", 14),  // NUL inside a field
      "a b 1 . 1 2 3",                    // no digits
  };
  for (const std::string& line : bad) {
    TempDir dir;
    const std::string path = dir.write("bad.pos", "a b 0 0 1 2 3\n\n" + line + "\na b 9 0 1 2 3\n").string();
    const ReadResult r = read_orbit(path);
    EXPECT_EQ(r.status, 1) << line;
    EXPECT_EQ(r.count, kUntouched);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ERROR: Invalid record at line 3 of file " + path + "\n") << line;
  }
}

TEST(ReadPosvek, AcceptsEveryNumberSpellingOfStrtod) {
  const ReadResult r = read_text("a b +0001 -0.5 +1E3 0x1.8p1 1e-320\na b 7 .5e1 -0 00.0 -1.5e-3\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.records.t, (std::vector<double>{0.5, 12.0}));
  EXPECT_EQ(r.records.x, (std::vector<double>{1e6, -0.0}));
  EXPECT_EQ(r.records.y, (std::vector<double>{3000.0, 0.0}));
  EXPECT_EQ(r.records.z[1], -1.5);
  EXPECT_GT(r.records.z[0], 0.0);  // an underflowing value is still a value
}

TEST(ReadPosvek, RejectsEpochsThatDoNotIncrease) {
  for (const char* second : {"a b 10 0 1 2 3", "a b 9 0.999 1 2 3", "a b 5 0 1 2 3"}) {
    TempDir dir;
    const std::string path = dir.write("o.pos", "a b 9 0 1 2 3\n\na b 10 0 1 2 3\n" + std::string(second) + "\n").string();
    const ReadResult r = read_orbit(path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ERROR: Epochs must increase strictly at line 4 of file " + path + "\n") << second;
  }
}

TEST(ReadPosvek, UnopenableAndUnreadablePaths) {
  TempDir dir;
  for (const std::string& path : {(dir.path() / "missing.pos").string(), dir.path().string()}) {
    const ReadResult r = read_orbit(path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.count, kUntouched);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ERROR: Could not open file " + path + "\n");
  }
}

std::string gzip(const std::string& text) {
  uLongf size = compressBound(text.size()) + 32;
  std::string out(size, '\0');
  z_stream s{};
  deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  s.avail_in = static_cast<uInt>(text.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

TEST(ReadPosvek, GzipFileReadsAsItsText) {
  const std::string text = lines(500) + "\n" + "bad line\n";
  TempDir dir;
  const std::string plain = dir.write("o.pos", text).string();
  const std::string packed = dir.write("o.pos.gz", gzip(text)).string();
  EXPECT_EQ(read_orbit(plain).err, "ERROR: Invalid record at line 502 of file " + plain + "\n");
  EXPECT_EQ(read_orbit(packed).err, "ERROR: Invalid record at line 502 of file " + packed + "\n");

  const ReadResult good = read_orbit(dir.write("good.gz", gzip(lines(500)) + "trailing junk").string());
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(good.count, 500);
}

TEST(ReadPosvek, DamagedGzipIsAReadError) {
  const std::string packed = gzip(lines(2000));
  std::string corrupt = packed;
  for (std::size_t i = 20; i < 60; ++i) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5a);
  TempDir dir;
  for (const std::string& bytes : {packed.substr(0, packed.size() / 2), packed.substr(0, packed.size() - 4), corrupt}) {
    const std::string path = dir.write("o.gz", bytes).string();
    const ReadResult r = read_orbit(path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ERROR: Read error in file " + path + "\n");
  }
}

}  // namespace
