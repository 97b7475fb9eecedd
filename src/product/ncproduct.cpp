#include "product/ncproduct.hpp"

const char* ellipsoid_source_name(EllipsoidSource source) {
  switch (source) {
    case EllipsoidSource::kAttribute:
      return "attribute";
    case EllipsoidSource::kMissionDefault:
      return "mission default";
    case EllipsoidSource::kOption:
      return "option";
    case EllipsoidSource::kNone:
      break;
  }
  return nullptr;
}
