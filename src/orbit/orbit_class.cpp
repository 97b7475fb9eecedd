#include "orbit/orbit_class.hpp"

#include <array>

namespace {

// Blanks around a fixed-column field.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// What a part of an EOF File_Type says, in the order tried.
struct FileTypeClass {
  std::string_view part;
  OrbitClass orbit_class;
};
constexpr std::array<FileTypeClass, 5> kFileTypeClasses = {{
    {"POE", OrbitClass::kPrecise},
    {"RES", OrbitClass::kRestituted},
    {"MOE", OrbitClass::kRestituted},
    {"PRE", OrbitClass::kPredicted},
    {"PRD", OrbitClass::kPredicted},
}};

}  // namespace

const char* orbit_class_name(OrbitClass orbit_class) {
  switch (orbit_class) {
    case OrbitClass::kPrecise:
      return "precise";
    case OrbitClass::kRestituted:
      return "restituted";
    case OrbitClass::kPredicted:
      return "predicted";
    case OrbitClass::kUnknown:
      break;
  }
  return "unknown";
}

OrbitClass sp3_orbit_class(std::string_view orbit_type) {
  const std::string_view type = trimmed(orbit_type);
  if (type == "FIT" || type == "HLM") return OrbitClass::kPrecise;
  if (type == "EXT" || type == "BCT") return OrbitClass::kPredicted;
  return OrbitClass::kUnknown;
}

OrbitClass eof_orbit_class(std::string_view file_type) {
  for (const FileTypeClass& c : kFileTypeClasses) {
    if (file_type.find(c.part) != std::string_view::npos) return c.orbit_class;
  }
  return OrbitClass::kUnknown;
}
