/*
 * Streams an orbit file's decompressed blocks through expat, whose callbacks hand elements and
 * text to the calling reader. read_orbit_xml opens the file first, then publishes the parser
 * through `*parser` before parsing starts, because the handlers may need it during any XML_Parse
 * call. A failure shows as status 1, and the shared `*handler_failed` flag decides who reports a
 * stopped parse.
 */
#include "orbit/orbit_xml.hpp"

#include <algorithm>
#include <cstdio>

#include "orbit/orbit_fault.hpp"

namespace {

// Bytes handed to the XML parser at once (its length argument is an int).
constexpr std::size_t kMaxParseBytes = std::size_t{1} << 24;

}  // namespace

XML_Parser new_orbit_xml_parser(const char* path, char namespace_separator, const OrbitXmlHandlers& handlers) {
  XML_Parser parser =
      namespace_separator == '\0' ? XML_ParserCreate(nullptr) : XML_ParserCreateNS(nullptr, namespace_separator);
  if (parser == nullptr) {
    std::fprintf(stderr, "ERROR: Out of memory reading file %s\n", path);
    return nullptr;
  }
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetUserData(parser, handlers.reader);
  XML_SetElementHandler(parser, handlers.start, handlers.end);
  XML_SetCharacterDataHandler(parser, handlers.text);
  XML_SetStartDoctypeDeclHandler(parser, handlers.doctype);
  return parser;
}

int parse_orbit_xml(XML_Parser parser, ArchiveBlockReader* reader, const char* path, const bool* handler_failed) {
  for (bool last = false; !last;) {
    const char* data = "";
    std::size_t size = 0;
    switch (reader->next(&data, &size)) {
      case ArchiveBlockReader::Status::kBlock:
        break;
      // The end of the content arrives without data, so an empty buffer is set up for one last
      // call, which tells expat that the document is complete. Without it a truncated document
      // would pass as parsed.
      case ArchiveBlockReader::Status::kEnd:
        data = "";
        size = 0;
        last = true;
        break;
      case ArchiveBlockReader::Status::kError:
        std::fprintf(stderr, "ERROR: Read error in file %s: %s\n", path, reader->error().c_str());
        return 1;
      case ArchiveBlockReader::Status::kMemberChoice:
        std::fprintf(stderr, "ERROR: %s archive %s %s: give the orbit file itself\n", reader->container(), path,
                     reader->error().c_str());
        return 1;
    }
    // The body runs at least once, so the empty final buffer still reaches XML_Parse. A 40 MiB
    // block goes in as pieces of 16, 16 and 8 MiB, none of them final.
    do {
      const std::size_t piece = std::min(size, kMaxParseBytes);
      const bool final_piece = last && piece == size;
      if (XML_Parse(parser, data, static_cast<int>(piece), final_piece ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
        if (!*handler_failed)  // a fault of the document itself, not one of the reader's
          std::fprintf(stderr, "ERROR: Invalid XML: %s at line %lld of file %s\n",
                       XML_ErrorString(XML_GetErrorCode(parser)),
                       static_cast<long long>(XML_GetCurrentLineNumber(parser)), path);
        return 1;
      }
      data += piece;
      size -= piece;
    } while (size > 0);
  }
  return 0;
}

int read_orbit_xml(const char* path, char namespace_separator, const OrbitXmlHandlers& handlers, XML_Parser* parser,
                   const bool* handler_failed) {
  ArchiveBlockReader reader;
  if (!open_orbit_file(&reader, path)) return 1;
  *parser = new_orbit_xml_parser(path, namespace_separator, handlers);
  if (*parser == nullptr) return 1;
  const int status = parse_orbit_xml(*parser, &reader, path, handler_failed);
  // Freed on success and failure alike, then set to null so that no handler's owner keeps a
  // dangling parser.
  XML_ParserFree(*parser);
  *parser = nullptr;
  reader.close();
  return status;
}
