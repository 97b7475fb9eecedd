// The -diffs file's schema: one declarative table of its variables, their
// attributes and its global attributes. DiffsFile defines the file from it,
// and the tests check doc/outputs.md against it.
#pragma once

#include <array>
#include <span>
#include <string>

#include "report/difference_estimates.hpp"

// The file's variables, in the order they are defined and their chunks written.
enum DiffsVariable : int {
  kDiffsTime,
  kDiffsTimeTai,
  kDiffsStatus,
  kDiffsWarnings,
  kDiffsLatitude,
  kDiffsLongitude,
  kDiffsAltitude,
  kDiffsOrbitLatitude,
  kDiffsOrbitLongitude,
  kDiffsOrbitHeight,
  kDiffsAltitudeDifference,
  kDiffsSsha,
  kDiffsCorrectedSsha,
  kDiffsRadial,
  kDiffsAlongTrack,
  kDiffsCrossTrack,
  kDiffsAlongSpeed,
  kDiffsVariables
};

// The type a variable's values are stored as.
enum class DiffsType { kDouble, kFloat, kInt, kByte };

// What gives an attribute its value. The writer binds each to the product
// read and the run (DiffsFile::begin); an attribute whose value the run does
// not have is not written (the last four of the list, and kOrbitProvenance).
enum class DiffsValue {
  kText,                // the row's text
  kBytes,               // the row's bytes
  kFill,                // the variable type's fill value (NC_FILL_DOUBLE, ...)
  kLeapTableText,       // the row's text, its "%s" the leap-second table used and its expiry
  kLatitudeScale,       // the product's packing, doubles: ProductHeader::latitude_scale
  kLongitudeScale,      //   longitude_scale
  kAltitudeScale,       //   altitude_scale
  kAltitudeOffset,      //   altitude_offset
  kSshaScale,           //   ssha_scale
  kHistory,             // "<UTC date> <command line>"
  kSource,              // "quelmar <version>"
  kOrbitFile,           // the orbit's path as given
  kOrbitFormat,         // the orbit's format (OrbitDescription::format)
  kOrbitClass,          // its class (OrbitDescription::orbit_class)
  kOrbitProvenance,     // one attribute per key of its provenance_by_key, the row's name ending in KEY
                        //   replaced by provenance_attribute_key(key); none when it has none
  kProductFile,         // the product's path as given
  kSemiMajorAxis,       // the product's ellipsoid (double, m)
  kFlattening,          // its flattening (double)
  kEllipsoidSource,     // ellipsoid_source_name of where it came from
  kLayout,              // the product layout's name
  kRateHz,              // the rate read, Hz (int)
  kTimeScale,           // the layout's time scale, "TAI" or "UTC"
  kEllipsoidName,       // the named ellipsoid used; written only for one
  kMission,             // the product's mission; written only when it names one
  kTextWithoutSsha,     // the row's text, written only when the product has no ssha at the rate
};

// One attribute, written in its row's order.
struct DiffsAttribute {
  const char* name;
  DiffsValue value;
  const char* text = nullptr;              // kText, kLeapTableText, kTextWithoutSsha
  std::span<const signed char> bytes = {};  // kBytes
};

// One variable along the dimension "time", chunked and compressed.
struct DiffsVariableSchema {
  const char* name;
  DiffsType type;
  std::span<const DiffsAttribute> attributes;
};

// One estimate of DifferenceEstimates as three global attributes, written at
// the end: "<prefix><value_suffix>", "<prefix>_<spread>", "<prefix>_epochs".
struct DiffsEstimate {
  const char* prefix;
  const char* value_suffix;
  const char* spread;
  Estimate (DifferenceEstimates::*estimate)() const;
};

// What ends the name of a kOrbitProvenance row, replaced by each key.
inline constexpr const char* kDiffsProvenanceKey = "KEY";

// The name of the file's one dimension.
inline constexpr const char* kDiffsDimension = "time";

// Every variable, in DiffsVariable order.
std::span<const DiffsVariableSchema> diffs_variables();

// The global attributes written once the product is read, in order.
std::span<const DiffsAttribute> diffs_global_attributes();

// The estimates, in the order their attributes are written after the others.
std::span<const DiffsEstimate> diffs_estimates();

// The three attribute names of `estimate`: its value's, its spread's, its epochs'.
std::array<std::string, 3> diffs_estimate_names(const DiffsEstimate& estimate);
