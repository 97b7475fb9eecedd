#include "orbit/eof_reader.hpp"

#include <expat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orbit/eof_record.hpp"
#include "orbit/orbit_fault.hpp"
#include "orbit/orbit_xml.hpp"
#include "time/civil_date.hpp"
#include "time/epoch_fault.hpp"
#include "time/leap_seconds.hpp"
#include "time/time_constants.hpp"
#include "time/time_system.hpp"

namespace {

// Bytes of a field's text kept: far more than any time or coordinate holds;
// a longer text is a fault, not a reason to keep growing.
constexpr std::size_t kMaxFieldBytes = 128;
// Characters of a faulty field's text shown in its message.
constexpr std::size_t kShownFieldChars = 40;

// Where an element stands in the document, as far as the reader cares.
enum class Node : std::uint8_t {
  kOther,           // anything the reader reads past
  kRoot,            // Earth_Explorer_File or Earth_Observation_File
  kHeader,          // Earth_Explorer_Header or Earth_Observation_Header
  kVariableHeader,  // <header>/Variable_Header
  kRefFrame,        // .../Variable_Header/Ref_Frame
  kFixedHeader,     // <header>/Fixed_Header
  kValidityPeriod,  // .../Fixed_Header/Validity_Period
  kSource,          // .../Fixed_Header/Source
  kProvenance,      // a text of the Fixed_Header the provenance keeps (kProvenanceTexts)
  kDataBlock,       // Data_Block
  kList,            // Data_Block/List_of_OSVs
  kOsv,             // List_of_OSVs/OSV: one record
  kTai,             // the record's fields, in Field order
  kUtc,
  kX,
  kY,
  kZ,
};

// The root elements of the two generations of the format, and their headers.
constexpr const char* kRootNames[] = {"Earth_Explorer_File", "Earth_Observation_File"};
constexpr const char* kHeaderNames[] = {"Earth_Explorer_Header", "Earth_Observation_Header"};

// The Fixed_Header texts that tell who made the file and what it is: the
// element, the node it stands in, its provenance key, and the member of
// EofHeader that keeps it on its own too (null: none).
struct ProvenanceText {
  Node parent;
  const char* element;
  const char* key;
  std::string EofHeader::*own = nullptr;
};
constexpr ProvenanceText kProvenanceTexts[] = {
    {Node::kFixedHeader, "File_Name", "file_name"},
    {Node::kFixedHeader, "File_Description", "file_description"},
    {Node::kFixedHeader, "Mission", "mission", &EofHeader::mission},
    {Node::kFixedHeader, "File_Class", "file_class"},
    {Node::kFixedHeader, "File_Type", "file_type", &EofHeader::file_type},
    {Node::kValidityPeriod, "Validity_Start", "validity_start"},
    {Node::kValidityPeriod, "Validity_Stop", "validity_stop"},
    {Node::kFixedHeader, "File_Version", "file_version"},
    {Node::kSource, "System", "system"},
    {Node::kSource, "Creator", "creator"},
    {Node::kSource, "Creator_Version", "creator_version"},
    {Node::kSource, "Creation_Date", "creation_date"},
};
constexpr std::int8_t kNoText = -1;

// The character expat puts between an element's namespace and its local
// name: a space, which no namespace name (a URI) holds.
constexpr XML_Char kNamespaceSeparator = ' ';

// The local name of an element as expat gives it with namespace processing
// on: "NAMESPACE NAME" for an element in a namespace (a default one, or a
// declared prefix's), "NAME" for one in none.
const char* local_name(const char* name) {
  const char* separator = std::strrchr(name, kNamespaceSeparator);
  return separator != nullptr ? separator + 1 : name;
}

// The place of `name` among `names`; names.size() when it is not there.
std::size_t place_of(const char* name, std::span<const char* const> names) {
  return static_cast<std::size_t>(
      std::find_if(names.begin(), names.end(), [name](const char* n) { return std::strcmp(name, n) == 0; }) -
      names.begin());
}
bool named_one_of(const char* name, std::span<const char* const> names) {
  return place_of(name, names) < names.size();
}

// A record's fields, in the order of their nodes.
enum Field : int { kFieldTai, kFieldUtc, kFieldX, kFieldY, kFieldZ, kFields };
constexpr const char* kFieldNames[kFields] = {"TAI", "UTC", "X", "Y", "Z"};
constexpr const char* kPositionUnit = "m";
constexpr std::string_view kEarthFixed = "EARTH_FIXED";

bool is_field(Node n) { return n >= Node::kTai; }
// Elements whose text the reader keeps: the record's fields and the header's.
bool keeps_text(Node n) { return is_field(n) || n == Node::kRefFrame || n == Node::kProvenance; }
Field field_of(Node n) { return static_cast<Field>(static_cast<int>(n) - static_cast<int>(Node::kTai)); }

// An open element: its node, and for kProvenance its row of kProvenanceTexts.
struct OpenElement {
  Node node;
  std::int8_t text = kNoText;
};

// The open element a child element of local name `name` of an element at
// node `parent` is.
OpenElement child_node(Node parent, const char* name) {
  switch (parent) {
    case Node::kRoot:
      if (named_one_of(name, kHeaderNames)) return {Node::kHeader};
      if (std::strcmp(name, "Data_Block") == 0) return {Node::kDataBlock};
      break;
    case Node::kHeader:
      if (std::strcmp(name, "Variable_Header") == 0) return {Node::kVariableHeader};
      if (std::strcmp(name, "Fixed_Header") == 0) return {Node::kFixedHeader};
      break;
    case Node::kFixedHeader:
      if (std::strcmp(name, "Validity_Period") == 0) return {Node::kValidityPeriod};
      if (std::strcmp(name, "Source") == 0) return {Node::kSource};
      break;
    case Node::kVariableHeader:
      if (std::strcmp(name, "Ref_Frame") == 0) return {Node::kRefFrame};
      break;
    case Node::kDataBlock:
      if (std::strcmp(name, "List_of_OSVs") == 0) return {Node::kList};
      break;
    case Node::kList:
      if (std::strcmp(name, "OSV") == 0) return {Node::kOsv};
      break;
    case Node::kOsv:
      for (int f = 0; f < kFields; ++f) {
        if (std::strcmp(name, kFieldNames[f]) == 0) return {static_cast<Node>(static_cast<int>(Node::kTai) + f)};
      }
      break;
    default:
      break;
  }
  for (std::size_t i = 0; i < std::size(kProvenanceTexts); ++i) {
    if (kProvenanceTexts[i].parent == parent && std::strcmp(name, kProvenanceTexts[i].element) == 0)
      return {Node::kProvenance, static_cast<std::int8_t>(i)};
  }
  return {Node::kOther};
}

// The value of attribute `name` among expat's name/value pairs, or null.
const char* attribute(const XML_Char** attributes, const char* name) {
  for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
    if (std::strcmp(a[0], name) == 0) return a[1];
  }
  return nullptr;
}

// A text as a message quotes it: at most kShownFieldChars characters, line
// ends and other control characters as '?', so that the message stays one line.
std::string shown(std::string_view text, bool cut = false) {
  std::string s(text.substr(0, kShownFieldChars));
  for (char& c : s) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  if (cut || text.size() > kShownFieldChars) s += "...";
  return s;
}

// Seconds of `e`'s calendar reading from 2000-01-01 12:00:00, leap seconds
// not counted (so 23:59:60 reads as the next day's 00:00:00).
std::int64_t calendar_seconds(const CalendarEpoch& e) {
  return (days_from_civil(e.year, e.month, e.day) - days_from_civil(2000, 1, 1)) * kSecondsPerDay +
         e.hour * kSecondsPerHour + e.minute * kSecondsPerMinute + e.second - kOrbitOriginAfter2000;
}

// One record as read so far.
struct Record {
  bool has[kFields] = {};
  long long line[kFields] = {};  // the line of each field's start tag
  CalendarEpoch tai{}, utc{};
  double position[3] = {};       // X, Y, Z, m
};

class EofReader {
 public:
  EofReader(OrbitTable* orbit, const char* path, EofHeader* header) : orbit_(orbit), path_(path), header_(header) {}
  int read();

  // The parser's handlers (orbit_xml_handlers).
  void start_element(const XML_Char* name, const XML_Char** attributes);
  void end_element();
  void text(const XML_Char* text, int length);
  void refuse_doctype() { fault("A document type declaration (<!DOCTYPE>) is not allowed in an EOF file"); }

 private:
  void end_field(Field f);
  void end_record();
  void end_list();
  void end_provenance_text(std::int8_t row);

  long long line() const { return static_cast<long long>(XML_GetCurrentLineNumber(parser_)); }
  // Writes "ERROR: <what> at line N of file F" and stops the parser.
  void fault(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Writes "ERROR: <what> in record R at line N of file F" and stops the parser.
  void record_fault(long long at_line, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void stop();

  OrbitTable* orbit_;
  const char* path_;
  EofHeader* header_;  // null: not asked for
  XML_Parser parser_ = nullptr;
  bool failed_ = false;

  std::vector<OpenElement> open_;  // the open elements, root first
  std::string text_;         // the text of the open field
  bool text_cut_ = false;    // it ran past kMaxFieldBytes

  std::size_t root_ = 0;  // the row of kRootNames of the root element
  bool have_frame_ = false;
  bool have_list_ = false;
  std::int64_t count_ = 0;    // the count attribute of List_of_OSVs
  std::int64_t records_ = 0;  // OSV elements begun
  long long record_line_ = 0;
  Record record_;
  double last_epoch_ = 0.0;
  const LeapSecondTable* leaps_ = nullptr;  // loaded at the first UTC field
};

void EofReader::stop() {
  failed_ = true;
  XML_StopParser(parser_, XML_FALSE);
}

void EofReader::fault(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write_orbit_fault(path_, line(), -1, format, args);
  va_end(args);
  stop();
}

void EofReader::record_fault(long long at_line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  write_orbit_fault(path_, at_line, static_cast<long long>(records_), format, args);
  va_end(args);
  stop();
}

void EofReader::start_element(const XML_Char* qualified, const XML_Char** attributes) {
  if (failed_) return;  // the parser may still report the element it was in when stopped
  const char* name = local_name(qualified);
  OpenElement open;
  if (open_.empty()) {
    if (!named_one_of(name, kRootNames))
      return fault("Not an EOF file (the root element is <%s>, not <Earth_Explorer_File> or <Earth_Observation_File>)",
                   shown(name).c_str());
    open = {Node::kRoot};
    root_ = place_of(name, kRootNames);
  } else {
    open = child_node(open_.back().node, name);
  }
  const Node node = open.node;
  switch (node) {
    case Node::kList: {
      if (have_list_) return fault("Second List_of_OSVs");
      have_list_ = true;
      const char* count = attribute(attributes, "count");
      if (count == nullptr) return fault("List_of_OSVs without its count attribute");
      if (!parse_eof_count(count, &count_)) return fault("Invalid count \"%s\" of List_of_OSVs", shown(count).c_str());
      break;
    }
    case Node::kOsv:
      ++records_;
      record_ = Record{};
      record_line_ = line();
      break;
    default:
      if (!keeps_text(node)) break;
      text_.clear();
      text_cut_ = false;
      if (!is_field(node)) break;
      const Field f = field_of(node);
      if (record_.has[f]) return record_fault(line(), "Second %s", kFieldNames[f]);
      record_.has[f] = true;
      record_.line[f] = line();
      if (f >= kFieldX) {
        // Positions must be in metres, as the orbit table holds them.
        const char* unit = attribute(attributes, "unit");
        if (unit == nullptr) return record_fault(line(), "%s without its unit attribute", kFieldNames[f]);
        if (std::strcmp(unit, kPositionUnit) != 0)
          return record_fault(line(), "Unit \"%s\" of %s is not supported (only m is)", shown(unit).c_str(),
                              kFieldNames[f]);
      }
      break;
  }
  open_.push_back(open);
}

void EofReader::text(const XML_Char* text, int length) {
  if (failed_ || open_.empty()) return;
  if (!keeps_text(open_.back().node)) return;
  const std::size_t room = kMaxFieldBytes - text_.size();
  const std::size_t n = static_cast<std::size_t>(length);
  text_.append(text, std::min(n, room));
  if (n > room) text_cut_ = true;
}

void EofReader::end_element() {
  if (failed_ || open_.empty()) return;
  const OpenElement open = open_.back();
  const Node node = open.node;
  open_.pop_back();
  if (is_field(node)) return end_field(field_of(node));
  switch (node) {
    case Node::kRefFrame: {
      const std::string_view frame = trim_xml_space(text_);
      if (text_cut_ || frame != kEarthFixed)
        return fault("Reference frame \"%s\" is not supported (only EARTH_FIXED is)", shown(frame, text_cut_).c_str());
      have_frame_ = true;
      break;
    }
    case Node::kProvenance:
      return end_provenance_text(open.text);
    case Node::kOsv:
      return end_record();
    case Node::kList:
      return end_list();
    default:
      break;
  }
}

void EofReader::end_field(Field f) {
  const long long at = record_.line[f];
  bool ok = !text_cut_;
  switch (f) {
    case kFieldTai:
      ok = ok && parse_eof_time(text_, "TAI=", &record_.tai);
      break;
    case kFieldUtc:
      ok = ok && parse_eof_time(text_, "UTC=", &record_.utc);
      break;
    default:
      ok = ok && parse_eof_number(text_, &record_.position[f - kFieldX]);
      break;
  }
  if (!ok)
    record_fault(at, "Invalid %s \"%s\"", kFieldNames[f], shown(trim_xml_space(text_), text_cut_).c_str());
}

void EofReader::end_record() {
  for (int f = kFieldX; f <= kFieldZ; ++f) {
    if (!record_.has[f]) return record_fault(record_line_, "No %s", kFieldNames[f]);
  }
  if (!record_.has[kFieldTai] && !record_.has[kFieldUtc]) return record_fault(record_line_, "No TAI and no UTC");
  std::int64_t whole = 0;
  double fraction = 0.0;
  if (record_.has[kFieldTai]) {
    const EpochConversion c = gps_seconds_of(record_.tai, TimeSystem::kTai, nullptr, &whole);
    if (c != EpochConversion::kOk)
      return record_fault(record_.line[kFieldTai], "%s", epoch_conversion_fault(c, nullptr).c_str());
    fraction = record_.tai.fraction;
  }
  if (record_.has[kFieldUtc]) {
    if (leaps_ == nullptr) leaps_ = &current_leap_seconds();
    std::int64_t utc_whole = 0;
    const EpochConversion c = gps_seconds_of(record_.utc, TimeSystem::kUtc, leaps_, &utc_whole);
    if (c != EpochConversion::kOk)
      return record_fault(record_.line[kFieldUtc], "%s", epoch_conversion_fault(c, leaps_).c_str());
    if (!record_.has[kFieldTai]) {
      whole = utc_whole;
      fraction = record_.utc.fraction;
    } else if (utc_whole != whole || record_.utc.fraction != fraction) {
      // TAI - UTC as the table has it at the UTC epoch (at 23:59:60 the
      // offset before the step), and as the two fields have it.
      const std::int64_t table = utc_whole + kTaiMinusGps - calendar_seconds(record_.utc);
      const double fields = static_cast<double>(calendar_seconds(record_.tai) - calendar_seconds(record_.utc)) +
                            (record_.tai.fraction - record_.utc.fraction);
      return record_fault(record_.line[kFieldUtc], "TAI and UTC are %.6f s apart, not TAI - UTC = %lld s", fields,
                          static_cast<long long>(table));
    }
  }
  const double t = static_cast<double>(whole) + fraction;
  // Interpolation needs strictly increasing epochs.
  if (orbit_->size() > 0 && !(t > last_epoch_))
    return record_fault(record_line_, "Epoch not after the previous record's");
  // The interpolation indexes the table with 32-bit integers.
  if (orbit_->t.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    return record_fault(record_line_, "More records than the orbit table holds");
  last_epoch_ = t;
  orbit_->append(t, record_.position[0], record_.position[1], record_.position[2]);
}

void EofReader::end_provenance_text(std::int8_t row) {
  if (header_ == nullptr) return;
  // A text cut at kMaxFieldBytes is kept as far as it goes: it names, it
  // is not converted.
  const std::string_view text = trim_xml_space(text_);
  const ProvenanceText& kept = kProvenanceTexts[row];
  if (kept.own != nullptr) header_->*kept.own = text;
  if (!text.empty()) header_->provenance.emplace_back(kept.key, text);
}

void EofReader::end_list() {
  if (records_ != count_)
    fault("List_of_OSVs announces %lld records and holds %lld", static_cast<long long>(count_),
          static_cast<long long>(records_));
}

int EofReader::read() {
  orbit_->clear();
  // The parser is expat, which fetches nothing: it resolves no external
  // entity unless given a handler for them (none is), and reads no external
  // DTD subset or parameter entity (parsing of them is left off). The
  // document type declaration is refused as it begins (refuse_doctype), before
  // any entity can be declared: the document holds then only the five
  // predefined entities and character references, which expand to one
  // character each, so no input can make the parser expand text beyond its
  // own size. Expat also bounds expansion by itself (its billion-laughs
  // protection, on by default since 2.4).
  // Namespace processing on, so that an element in the default namespace
  // the newer files declare (xmlns="http://eop-cfi.esa.int/CFI"), or under
  // a declared prefix, is known by its local name, whatever the namespace.
  const int status = read_orbit_xml(path_, kNamespaceSeparator, orbit_xml_handlers(this), &parser_, &failed_);
  if (status != 0) return status;
  if (!have_list_) {
    std::fprintf(stderr, "ERROR: File %s holds no Data_Block/List_of_OSVs: no orbit records\n", path_);
    return 1;
  }
  if (!have_frame_) {
    std::fprintf(stderr, "ERROR: File %s holds no %s/Variable_Header/Ref_Frame: the frame of its positions is not "
                 "known\n", path_, kHeaderNames[root_]);
    return 1;
  }
  std::printf("*** SUCCESS reading EOF file. %d records\n", orbit_->size());
  return 0;
}

}  // namespace

int readeoffile(OrbitTable* orbit, const char* path, EofHeader* header) {
  if (header != nullptr) *header = EofHeader{};
  return EofReader(orbit, path, header).read();
}
