// The line reader for possibly compressed files: the same lines from plain
// text and from each compression the system's own tools write (gzip,
// compress, bzip2, xz), lines longer than libarchive's blocks, the last line
// without a line end, and the faults.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "io/archive_line_reader.hpp"
#include "run_tool.hpp"

namespace quelmar_test {
namespace {

struct Read {
  std::vector<std::string> lines;
  ArchiveLineReader::Status last;
  std::string error;
};

Read read_all(const std::filesystem::path& path) {
  ArchiveLineReader reader;
  Read r;
  EXPECT_TRUE(reader.open(path.c_str())) << path;
  std::string_view line;
  for (;;) {
    r.last = reader.next(&line);
    if (r.last != ArchiveLineReader::Status::kLine) break;
    r.lines.emplace_back(line);
  }
  r.error = reader.error();
  return r;
}

// A text of short lines, empty ones, a CR LF line end, one line of 300 000
// bytes (several libarchive blocks), and a last line without its line end.
std::string sample_text() {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\n";
  text += "\n\ncrlf\r\n";
  text += std::string(300000, 'x') + "\n";
  text += "no line end";
  return text;
}

TEST(ArchiveLineReader, SameLinesPlainAndCompressed) {
  TempDir dir;
  const std::string text = sample_text();
  dir.write("plain.txt", text);
  const Read plain = read_all(dir.path() / "plain.txt");
  EXPECT_EQ(plain.last, ArchiveLineReader::Status::kEnd);
  ASSERT_EQ(plain.lines.size(), 2000u + 5u);
  EXPECT_EQ(plain.lines[1999], "line 1999");
  EXPECT_EQ(plain.lines[2000], "");
  EXPECT_EQ(plain.lines[2002], "crlf\r");
  EXPECT_EQ(plain.lines[2003].size(), 300000u);
  EXPECT_EQ(plain.lines[2004], "no line end");

  // Names that say nothing: the content decides.
  for (const char* tool : {"gzip", "compress", "bzip2", "xz"}) {
    const std::string packed = std::string("packed-by-") + tool;
    ASSERT_EQ(run_program("/bin/sh", {"-c", std::string(tool) + " -c plain.txt > " + packed}, dir.path()).status, 0)
        << tool;
    const Read r = read_all(dir.path() / packed);
    EXPECT_EQ(r.last, ArchiveLineReader::Status::kEnd) << tool << ": " << r.error;
    EXPECT_EQ(r.lines, plain.lines) << tool;
  }
  // The one file of a tar archive, plain or gzip-compressed (.tar.gz).
  for (const char* tar : {"tar cf", "tar czf"}) {
    ASSERT_EQ(run_program("/bin/sh", {"-c", std::string(tar) + " packed.tar plain.txt"}, dir.path()).status, 0);
    const Read r = read_all(dir.path() / "packed.tar");
    EXPECT_EQ(r.last, ArchiveLineReader::Status::kEnd) << tar << ": " << r.error;
    EXPECT_EQ(r.lines, plain.lines) << tar;
  }
}

TEST(ArchiveLineReader, EmptyFilesAndFaults) {
  TempDir dir;
  dir.write("empty", "");
  const Read empty = read_all(dir.path() / "empty");
  EXPECT_TRUE(empty.lines.empty());
  EXPECT_EQ(empty.last, ArchiveLineReader::Status::kEnd);

  ArchiveLineReader reader;
  EXPECT_FALSE(reader.open((dir.path() / "missing").c_str()));
  EXPECT_FALSE(reader.open(dir.path().c_str()));  // a directory

  // A gzip stream cut short: a read error, with libarchive's reason.
  dir.write("plain.txt", sample_text());
  ASSERT_EQ(run_program("/bin/sh", {"-c", "gzip -c plain.txt | head -c 2000 > cut.gz"}, dir.path()).status, 0);
  const Read cut = read_all(dir.path() / "cut.gz");
  EXPECT_EQ(cut.last, ArchiveLineReader::Status::kError);
  EXPECT_EQ(cut.error, "truncated gzip input");

  // An archive of two files: which is the text is not guessed, and the
  // error names the kind of archive.
  dir.write("other.txt", "other\n");
  ASSERT_EQ(run_program("/bin/sh", {"-c", "tar czf two.tgz plain.txt other.txt"}, dir.path()).status, 0);
  const Read two = read_all(dir.path() / "two.tgz");
  EXPECT_EQ(two.last, ArchiveLineReader::Status::kError);
  EXPECT_EQ(two.error, "a tar archive that holds 2 members, none ending in .EOF (plain.txt, other.txt)");
}

}  // namespace
}  // namespace quelmar_test
