/*
 * Reads the XML form of an orbit message with expat and feeds it to an OemAssembler. A stack of
 * open elements gives each new element its meaning from its parent's, and elements without a
 * meaning are read past with all they contain. Text is gathered while an element is open and
 * handed on when it closes; the four fields of a state vector are held back until the vector
 * itself closes. After a fault failed_ makes the handlers do nothing more, and read() turns the
 * outcome into a status.
 */
#include "orbit/oem_xml.hpp"

#include <expat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "orbit/oem_record.hpp"
#include "orbit/orbit_xml.hpp"

namespace {

// Bytes of an element's text kept: far more than a number, an epoch or a
// comment line holds; a longer field is a fault, a longer comment is cut.
constexpr std::size_t kMaxTextBytes = 4096;
// The separator expat puts between a namespace and a local name.
constexpr char kNamespaceSeparator = '|';

// The order matters: kEpoch, kX, kY and kZ must stay consecutive and last, because keeps_text()
// tests for kEpoch or above and the field and unit indices come from subtracting kEpoch or kX.
enum class Node : std::uint8_t {
  kOther,          // read past
  kNdm,            // an <ndm> root
  kOem,            // <oem>
  kHeader,         // oem/header
  kHeaderField,    // a header keyword
  kBody,           // oem/body
  kSegment,        // body/segment
  kMetadata,       // segment/metadata
  kMetadataField,  // a metadata keyword
  kData,           // segment/data
  kComment,        // a COMMENT of the header, the metadata or the data
  kState,          // data/stateVector
  kEpoch,          // stateVector/EPOCH
  kX,              // stateVector/X, Y, Z
  kY,
  kZ,
};

bool keeps_text(Node n) { return n == Node::kHeaderField || n == Node::kMetadataField || n == Node::kComment || n >= Node::kEpoch; }

// The local name of an element, without its namespace.
std::string_view local_name(const XML_Char* name) {
  const std::string_view full(name);
  // With a namespace the name arrives as "namespace|oem", of which "oem" is returned. The last
  // separator is the one that counts, as a local name cannot contain it.
  const std::size_t separator = full.rfind(kNamespaceSeparator);
  return separator == std::string_view::npos ? full : full.substr(separator + 1);
}

// The same name means different things under different parents, so the parent decides. kOther and
// the text fields fall to the default, which makes their whole subtree kOther: a stateVector
// inside an unknown element is not taken for a record.
Node child_node(Node parent, std::string_view name) {
  switch (parent) {
    case Node::kNdm:
      return name == "oem" ? Node::kOem : Node::kOther;
    case Node::kOem:
      if (name == "header") return Node::kHeader;
      return name == "body" ? Node::kBody : Node::kOther;
    case Node::kHeader:
      return name == "COMMENT" ? Node::kComment : Node::kHeaderField;
    case Node::kBody:
      return name == "segment" ? Node::kSegment : Node::kOther;
    case Node::kSegment:
      if (name == "metadata") return Node::kMetadata;
      return name == "data" ? Node::kData : Node::kOther;
    case Node::kMetadata:
      return name == "COMMENT" ? Node::kComment : Node::kMetadataField;
    case Node::kData:
      if (name == "COMMENT") return Node::kComment;
      return name == "stateVector" ? Node::kState : Node::kOther;
    case Node::kState:
      if (name == "EPOCH") return Node::kEpoch;
      if (name == "X") return Node::kX;
      if (name == "Y") return Node::kY;
      return name == "Z" ? Node::kZ : Node::kOther;
    default:
      return Node::kOther;
  }
}

const char* attribute(const XML_Char** attributes, std::string_view name) {
  // Expat passes names and values in turn, ended by a null pointer, hence the step of two.
  for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
    if (local_name(a[0]) == name) return a[1];
  }
  return nullptr;
}

// One open element.
struct Open {
  Node node;
  std::string name;  // its local name, for keywords
  long long line;
};

class XmlReader {
 public:
  XmlReader(const char* path, OemAssembler* assembler) : path_(path), a_(assembler) {}
  int read();

  // The parser's handlers (orbit_xml_handlers).
  void start_element(const XML_Char* name, const XML_Char** attributes);
  void end_element();
  void text(const XML_Char* text, int length);
  void refuse_doctype() {
    stop(a_->fail(line(), "A document type declaration (<!DOCTYPE>) is not allowed in an OEM file"));
  }

 private:
  bool end_node(const Open& open);
  long long line() const { return static_cast<long long>(XML_GetCurrentLineNumber(parser_)); }
  // Stops the parser when `ok` is false.
  void stop(bool ok) {
    if (ok) return;
    failed_ = true;
    // XML_FALSE makes the stop final. Expat may still deliver some events after it, such as the
    // end of an empty element, which is why the handlers test failed_ first.
    XML_StopParser(parser_, XML_FALSE);
  }

  const char* path_;
  OemAssembler* a_;
  XML_Parser parser_ = nullptr;
  bool failed_ = false;
  std::vector<Open> open_;
  std::string text_;
  // Set when text was dropped at kMaxTextBytes, so that a shortened number or epoch is refused
  // instead of being read as a different value.
  bool text_cut_ = false;
  bool have_oem_ = false;
  bool oem_closed_ = false;
  // The open state vector's fields: EPOCH, X, Y, Z, and the positions' units.
  std::string field_[4];
  std::string unit_[3];
  bool has_[4] = {};
};

void XmlReader::start_element(const XML_Char* name, const XML_Char** attributes) {
  if (failed_) return;
  const std::string_view local = local_name(name);
  Node node;
  if (open_.empty()) {
    if (local == "ndm") {
      node = Node::kNdm;
    } else if (local == "oem") {
      node = Node::kOem;
    } else {
      return stop(a_->fail(line(), "Not a CCSDS OEM file (the root element is <%s>, not <oem> or <ndm>)",
                           shown_oem_text(local).c_str()));
    }
  } else {
    node = child_node(open_.back().node, local);
  }
  switch (node) {
    case Node::kOem: {
      // An <ndm> root may have several <oem> children. One assembler takes one message, so the
      // second is a fault.
      if (have_oem_) return stop(a_->fail(line(), "Second <oem> in the file"));
      have_oem_ = true;
      const char* version = attribute(attributes, "version");
      if (version == nullptr) return stop(a_->fail(line(), "<oem> without its version attribute"));
      // The assembler has already written its fault, so the parser just has to be stopped.
      if (!a_->version(version, line())) return stop(false);
      break;
    }
    case Node::kSegment:
      if (!a_->begin_segment(line())) return stop(false);
      break;
    case Node::kState:
      // Forgets the previous state vector. field_ needs no clearing, since its entries are read
      // only after has_ shows all four were set again.
      for (bool& h : has_) h = false;
      for (std::string& u : unit_) u.clear();
      break;
    case Node::kX:
    case Node::kY:
    case Node::kZ: {
      const char* units = attribute(attributes, "units");
      // kX, kY and kZ map to 0, 1 and 2. A missing attribute gives an empty unit, which state()
      // reads as km.
      unit_[static_cast<int>(node) - static_cast<int>(Node::kX)] = units != nullptr ? units : "";
      break;
    }
    default:
      break;
  }
  if (keeps_text(node)) {
    text_.clear();
    text_cut_ = false;
  }
  // The name is copied because expat's string lasts only for the callback. The line is that of the
  // start tag, so faults found at the closing tag can point to where the element began.
  open_.push_back({node, std::string(local), line()});
}

// Expat may deliver one element's text in several pieces, so they are appended. Text inside an
// unknown child is left out, as that child is then the innermost open element.
void XmlReader::text(const XML_Char* text, int length) {
  if (failed_ || open_.empty() || !keeps_text(open_.back().node)) return;
  // Cannot wrap below zero, because text_ is cut to the limit at each append. With 4090 bytes held
  // and 10 arriving, 6 are appended and the cut is noted.
  const std::size_t room = kMaxTextBytes - text_.size();
  const std::size_t n = static_cast<std::size_t>(length);
  text_.append(text, std::min(n, room));
  if (n > room) text_cut_ = true;
}

bool XmlReader::end_node(const Open& o) {
  switch (o.node) {
    case Node::kHeaderField:
      return a_->header_field(o.name, text_, o.line);
    case Node::kMetadataField:
      if (text_cut_) return a_->fail(o.line, "%s longer than %zu bytes", o.name.c_str(), kMaxTextBytes);
      return a_->metadata_field(o.name, text_, o.line);
    case Node::kMetadata:
      return a_->end_metadata(line());
    case Node::kComment:
      a_->comment(text_);
      return true;
    case Node::kEpoch:
    case Node::kX:
    case Node::kY:
    case Node::kZ: {
      // EPOCH, X, Y and Z map to 0 to 3, the order of field_, has_ and kFields.
      const int f = static_cast<int>(o.node) - static_cast<int>(Node::kEpoch);
      if (has_[f]) return a_->fail(o.line, "Second %s in one stateVector", o.name.c_str());
      if (text_cut_) return a_->fail(o.line, "%s longer than %zu bytes", o.name.c_str(), kMaxTextBytes);
      has_[f] = true;
      field_[f] = text_;
      return true;
    }
    case Node::kState: {
      static constexpr const char* kFields[4] = {"EPOCH", "X", "Y", "Z"};
      // The fields may come in any order, so they are checked for completeness when the vector
      // closes.
      for (int f = 0; f < 4; ++f) {
        if (!has_[f]) return a_->fail(o.line, "stateVector without %s", kFields[f]);
      }
      // Positions start at index 1 because field_[0] is the epoch, whereas unit_ holds no entry
      // for it and starts at 0.
      const std::string_view position[3] = {field_[1], field_[2], field_[3]};
      const std::string_view units[3] = {unit_[0], unit_[1], unit_[2]};
      return a_->state(field_[0], position, units, o.line);
    }
    case Node::kSegment:
      return a_->end_segment(line());
    case Node::kOem:
      oem_closed_ = true;
      return true;
    default:
      return true;
  }
}

void XmlReader::end_element() {
  if (failed_ || open_.empty()) return;
  // Taken off the stack before it is handled, so the stack already ends at the parent; the moved
  // copy keeps the name and line that end_node() needs.
  const Open o = std::move(open_.back());
  open_.pop_back();
  stop(end_node(o));
}

int XmlReader::read() {
  // Nothing is fetched (new_orbit_xml_parser), and a document type
  // declaration is refused as it begins, so that no entity can be declared.
  const int status = read_orbit_xml(path_, kNamespaceSeparator, orbit_xml_handlers(this), &parser_, &failed_);
  if (status != 0) return status;
  // Reached by well-formed XML without a message, such as an <ndm> that holds other kinds of
  // message.
  if (!oem_closed_) {
    std::fprintf(stderr, "ERROR: File %s holds no <oem>: no state vectors\n", path_);
    return 1;
  }
  // The table is filled only now, after the whole document has been parsed without a fault.
  return a_->finish() ? 0 : 1;
}

}  // namespace

int read_oem_xml(const char* path, OemAssembler* assembler) { return XmlReader(path, assembler).read(); }
