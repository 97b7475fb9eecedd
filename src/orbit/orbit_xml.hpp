// The XML parsing the XML orbit readers share (EOF, the XML form of OEM): an
// expat parser that fetches nothing, fed with a file's decompressed blocks.
#pragma once

#include <expat.h>

#include "io/archive_block_reader.hpp"

// The handlers of an orbit reader, and the reader they are given.
struct OrbitXmlHandlers {
  void* reader;
  XML_StartElementHandler start;
  XML_EndElementHandler end;
  XML_CharacterDataHandler text;
  // Called as a document type declaration begins: the reader refuses it.
  XML_StartDoctypeDeclHandler doctype;
};

// A new expat parser for the orbit file `path` with `handlers`, which reads
// no parameter entity and so no external DTD subset (it resolves no
// external entity either: no handler is given). `namespace_separator` '\0':
// element names as written; any other: namespaces processed, names as
// "URI<separator>local" (or the local name alone outside any namespace).
// Null, after "ERROR: Out of memory reading file F", when it cannot be made.
// The caller frees it.
XML_Parser new_orbit_xml_parser(const char* path, char namespace_separator, const OrbitXmlHandlers& handlers);

// Parses the content of the open `reader` through `parser`, block by block,
// the last one final (blocks of more than 16 MiB in pieces). Returns 0 when
// the whole document parsed. Returns 1 after writing one "ERROR: ..." line
// naming `path` to standard error when the content cannot be read ("Read
// error in file F: <libarchive's reason>"), a zip or tar archive holds no
// single member to read ("Zip archive F <why>: give the orbit file itself",
// "Tar archive ..."), or
// the XML does not parse ("Invalid XML: <expat's reason> at line N of file
// F"); when the parser was stopped by a handler and `*handler_failed` is
// true, the handler has written its message and nothing more is written.
int parse_orbit_xml(XML_Parser parser, ArchiveBlockReader* reader, const char* path, const bool* handler_failed);

// Reads the orbit file `path` (plain, compressed or zipped, through
// ArchiveBlockReader) with a parser of new_orbit_xml_parser, kept in
// `*parser` while it parses so that the handlers can ask it the line and
// stop it, then freed (`*parser` null again). Returns as parse_orbit_xml;
// 1 also after "ERROR: Could not open file F" when the file cannot be
// opened, or after new_orbit_xml_parser's message.
int read_orbit_xml(const char* path, char namespace_separator, const OrbitXmlHandlers& handlers, XML_Parser* parser,
                   const bool* handler_failed);

// The handlers of `reader`, an object with the member functions
//   void start_element(const XML_Char* name, const XML_Char** attributes);
//   void end_element();
//   void text(const XML_Char* text, int length);
//   void refuse_doctype();  // writes its fault and stops the parser
template <class Reader>
OrbitXmlHandlers orbit_xml_handlers(Reader* reader) {
  return {reader,
          [](void* r, const XML_Char* name, const XML_Char** attributes) {
            static_cast<Reader*>(r)->start_element(name, attributes);
          },
          [](void* r, const XML_Char*) { static_cast<Reader*>(r)->end_element(); },
          [](void* r, const XML_Char* text, int length) { static_cast<Reader*>(r)->text(text, length); },
          [](void* r, const XML_Char*, const XML_Char*, const XML_Char*, int) {
            static_cast<Reader*>(r)->refuse_doctype();
          }};
}
