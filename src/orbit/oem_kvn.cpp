#include "orbit/oem_kvn.hpp"

#include <cstdio>
#include <string>
#include <string_view>

#include "io/archive_line_reader.hpp"
#include "orbit/oem_record.hpp"
#include "orbit/orbit_fault.hpp"
#include "orbit/orbit_text_lines.hpp"

namespace {

constexpr std::string_view kVersionKeyword = "CCSDS_OEM_VERS";
// The UTF-8 byte order mark a text may begin with.
constexpr std::string_view kUtf8Bom = "\xef\xbb\xbf";
constexpr std::string_view kComment = "COMMENT";
constexpr std::string_view kMetaStart = "META_START";
constexpr std::string_view kMetaStop = "META_STOP";
constexpr std::string_view kCovarianceStart = "COVARIANCE_START";
constexpr std::string_view kCovarianceStop = "COVARIANCE_STOP";
// Numbers of a data line after its epoch: the position, with the velocity,
// with the velocity and the acceleration.
constexpr int kPositionNumbers = 3;
constexpr int kStateNumbers = 6;
constexpr int kStateAccelerationNumbers = 9;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// The next blank-separated word of `*rest`, taken off it; empty at the end.
std::string_view next_word(std::string_view* rest) {
  *rest = trimmed(*rest);
  std::size_t end = 0;
  while (end < rest->size() && !is_blank((*rest)[end])) ++end;
  const std::string_view word = rest->substr(0, end);
  rest->remove_prefix(end);
  return word;
}


// A "KEYWORD = value" line split; false when it has no '='.
bool keyword_value(std::string_view line, std::string_view* keyword, std::string_view* value) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  *keyword = trimmed(line.substr(0, equals));
  *value = trimmed(line.substr(equals + 1));
  return true;
}

// Where the reader stands.
enum class Part { kStart, kHeader, kMetadata, kData, kCovariance };

class KvnReader {
 public:
  KvnReader(const char* path, OemAssembler* assembler) : path_(path), a_(assembler) {}
  int read();

 private:
  bool line(std::string_view text);
  bool data_line(std::string_view text);

  const char* path_;
  OemAssembler* a_;
  Part part_ = Part::kStart;
  long long line_number_ = 0;
  long long opened_at_ = 0;  // the line of the open META_START or COVARIANCE_START
};

bool KvnReader::data_line(std::string_view text) {
  std::string_view rest = text;
  const std::string_view epoch = next_word(&rest);
  std::string_view numbers[kStateAccelerationNumbers];
  std::string_view units[kStateAccelerationNumbers];
  int n = 0;
  for (std::string_view word = next_word(&rest); !word.empty(); word = next_word(&rest)) {
    // A unit in brackets, as its own word or joined to its number.
    std::string_view unit;
    if (word.front() == '[') {
      if (n == 0 || !units[n - 1].empty() || !word.ends_with(']'))
        return a_->fail(line_number_, "Invalid data line \"%s\"", shown_oem_text(text).c_str());
      units[n - 1] = word.substr(1, word.size() - 2);
      continue;
    }
    const std::size_t bracket = word.find('[');
    if (bracket != std::string_view::npos) {
      if (!word.ends_with(']')) return a_->fail(line_number_, "Invalid data line \"%s\"", shown_oem_text(text).c_str());
      unit = word.substr(bracket + 1, word.size() - bracket - 2);
      word = word.substr(0, bracket);
    }
    if (n == kStateAccelerationNumbers)
      return a_->fail(line_number_, "Data line of more than %d numbers", kStateAccelerationNumbers);
    numbers[n] = word;
    units[n] = unit;
    ++n;
  }
  if (n != kPositionNumbers && n != kStateNumbers && n != kStateAccelerationNumbers)
    return a_->fail(line_number_, "Data line of %d numbers after its epoch, not %d, %d or %d", n, kPositionNumbers,
                    kStateNumbers, kStateAccelerationNumbers);
  return a_->state(epoch, numbers, units, line_number_);
}

bool KvnReader::line(std::string_view raw) {
  if (line_number_ == 1 && raw.starts_with(kUtf8Bom)) raw.remove_prefix(kUtf8Bom.size());
  const std::string_view text = trimmed(raw);
  if (text.empty()) return true;
  if (text.starts_with(kComment) && (text.size() == kComment.size() || is_blank(text[kComment.size()]))) {
    if (part_ == Part::kStart) return a_->fail(line_number_, "COMMENT before CCSDS_OEM_VERS");
    if (part_ != Part::kCovariance) a_->comment(text.substr(kComment.size()));
    return true;
  }
  // The end of a block that is not open.
  if ((text == kMetaStop && part_ != Part::kMetadata) || (text == kCovarianceStop && part_ != Part::kCovariance))
    return a_->fail(line_number_, "%s without its start", shown_oem_text(text).c_str());
  std::string_view keyword, value;
  const bool has_value = keyword_value(text, &keyword, &value);
  switch (part_) {
    case Part::kStart:
      if (!has_value || keyword != kVersionKeyword)
        return a_->fail(line_number_, "Not a CCSDS OEM file (its first line is \"%s\", not CCSDS_OEM_VERS = ...)",
                        shown_oem_text(text).c_str());
      part_ = Part::kHeader;
      return a_->version(value, line_number_);
    case Part::kHeader:
    case Part::kData:
      if (text == kMetaStart) {
        if (part_ == Part::kData && !a_->end_segment(line_number_)) return false;
        part_ = Part::kMetadata;
        opened_at_ = line_number_;
        return a_->begin_segment(line_number_);
      }
      if (part_ == Part::kHeader) {
        if (!has_value) return a_->fail(line_number_, "Line \"%s\" in the header (no META_START before it)", shown_oem_text(text).c_str());
        return a_->header_field(keyword, value, line_number_);
      }
      if (text == kCovarianceStart) {
        part_ = Part::kCovariance;
        opened_at_ = line_number_;
        return true;
      }
      if (has_value) return a_->fail(line_number_, "Keyword %s among the data lines", shown_oem_text(keyword).c_str());
      return data_line(text);
    case Part::kMetadata:
      if (text == kMetaStop) {
        part_ = Part::kData;
        return a_->end_metadata(line_number_);
      }
      if (!has_value) return a_->fail(line_number_, "Line \"%s\" in the metadata (no META_STOP before it)", shown_oem_text(text).c_str());
      return a_->metadata_field(keyword, value, line_number_);
    case Part::kCovariance:
      if (text == kCovarianceStop) part_ = Part::kData;
      return true;  // the covariance is not needed
  }
  return true;
}

int KvnReader::read() {
  ArchiveLineReader reader;
  if (!open_orbit_file(&reader, path_)) return 1;
  std::string_view text;
  for (OrbitLine got; (got = next_orbit_line(&reader, path_, &line_number_, &text)) != OrbitLine::kEnd;) {
    if (got == OrbitLine::kError || !line(text)) return 1;
  }
  reader.close();
  switch (part_) {
    case Part::kStart:
      std::fprintf(stderr, "ERROR: File %s is empty: no CCSDS_OEM_VERS line\n", path_);
      return 1;
    case Part::kMetadata:
      return a_->fail(line_number_, "File ends in the metadata of line %lld (no META_STOP)", opened_at_) ? 0 : 1;
    case Part::kCovariance:
      return a_->fail(line_number_, "File ends in the covariance of line %lld (no COVARIANCE_STOP)", opened_at_) ? 0 : 1;
    case Part::kData:
      if (!a_->end_segment(line_number_)) return 1;
      break;
    case Part::kHeader:
      break;
  }
  return a_->finish() ? 0 : 1;
}

}  // namespace

int read_oem_kvn(const char* path, OemAssembler* assembler) { return KvnReader(path, assembler).read(); }
