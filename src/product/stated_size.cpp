#include "product/stated_size.hpp"

#include "io/mapped_file.hpp"
#include "product/classic_header.hpp"
#include "product/hdf5_superblock.hpp"

namespace {

// The signature of a netCDF classic file, before its version byte.
constexpr unsigned char kClassicSignature[] = {'C', 'D', 'F'};

bool classic(const unsigned char* bytes, std::size_t size) {
  return size >= sizeof kClassicSignature && bytes[0] == kClassicSignature[0] && bytes[1] == kClassicSignature[1] &&
         bytes[2] == kClassicSignature[2];
}

}  // namespace

StatedSize stated_size(const unsigned char* bytes, std::size_t size) {
  StatedSize s;
  s.held = size;
  if (classic(bytes, size)) {
    static_cast<void>(classic_header_fault(bytes, size, &s.stated));
  } else {
    s.stated = hdf5_stated_size(bytes, size);
  }
  return s;
}

StatedSize file_stated_size(const char* path) {
  const MappedFile mapped(path);
  if (!mapped.ok() || mapped.size() == 0) return {};
  return stated_size(mapped.data(), mapped.size());
}

std::string cut_short_text(const StatedSize& size) {
  return "The file holds " + std::to_string(size.held) + " bytes, but its header states at least " +
         std::to_string(size.stated) + ": it is cut short";
}
