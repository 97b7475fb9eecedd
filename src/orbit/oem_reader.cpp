#include "orbit/oem_reader.hpp"

#include <cstdio>
#include <string>

#include "io/content_start.hpp"
#include "orbit/oem_kvn.hpp"
#include "orbit/oem_xml.hpp"

namespace {

constexpr std::string_view kUtf8Bom = "\xef\xbb\xbf";
constexpr std::string_view kKvnFirstKeyword = "CCSDS_OEM_VERS";
// Bytes of the content read to tell the two forms apart: the XML
// declaration, comments and root lie within them.
constexpr std::size_t kFormBytes = 4096;

std::string_view without_bom_and_space(std::string_view start) {
  if (start.substr(0, kUtf8Bom.size()) == kUtf8Bom) start.remove_prefix(kUtf8Bom.size());
  const std::size_t first = start.find_first_not_of(" \t\r\n");
  return first == std::string_view::npos ? std::string_view() : start.substr(first);
}

// The local name of the element whose start tag begins `tag` (after '<'),
// its namespace prefix left out.
std::string_view tag_local_name(std::string_view tag) {
  const std::size_t end = tag.find_first_of(" \t\r\n/>");
  std::string_view name = tag.substr(0, end);
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace

bool starts_as_oem_kvn(std::string_view start) { return without_bom_and_space(start).starts_with(kKvnFirstKeyword); }

bool starts_as_oem_xml(std::string_view start) {
  std::string_view rest = without_bom_and_space(start);
  if (!rest.starts_with('<')) return false;
  bool in_ndm = false;
  // Past declarations, processing instructions and comments to the root
  // (and, in an <ndm>, to its first child).
  for (std::size_t at = rest.find('<'); at != std::string_view::npos; at = rest.find('<', at + 1)) {
    const std::string_view tag = rest.substr(at + 1);
    if (tag.starts_with('?') || tag.starts_with('!')) continue;
    if (tag.starts_with('/')) return false;
    const std::string_view name = tag_local_name(tag);
    if (name == "oem") return true;
    if (in_ndm || name != "ndm") return false;
    in_ndm = true;
  }
  return false;
}

int readoemfile(OrbitTable* orbit, const char* path, const char* object, OemHeader* header) {
  orbit->clear();
  *header = OemHeader{};
  std::string start;
  static_cast<void>(read_content_start(path, kFormBytes, &start));
  OemAssembler assembler(path, object, orbit, header);
  // Any XML is read as the XML form, whose reader says what its root is.
  const bool xml = without_bom_and_space(start).starts_with('<');
  const int status = xml ? read_oem_xml(path, &assembler) : read_oem_kvn(path, &assembler);
  if (status == 0) std::printf("*** SUCCESS reading OEM file. %d records\n", orbit->size());
  return status;
}
