// What `quelmar --describe` tells of one file, and its line of JSON.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "orbit/orbit_provenance.hpp"

// One file's description: a product, an orbit, or why it is neither.
struct FileDescription {
  enum class Kind { kError, kProduct, kOrbit, kEop };

  std::string path;  // as given
  Kind kind = Kind::kError;

  // A product: its layout's name, the rates it holds (Hz, ascending), the
  // rate described (a run's default of 1 Hz, or 20 Hz for a product of 20 Hz
  // positions alone), its mission attribute ("" when it names none), where
  // a run takes its ellipsoid from (ellipsoid_source_name; null: nowhere,
  // the run needs -ellipsoid).
  std::string layout;
  std::vector<int> rates;
  int rate = 0;
  std::string mission;
  const char* satellite = nullptr;  // the satellite `mission` is (satellite_named); null when unknown
  const char* ellipsoid_source = nullptr;

  // An orbit: its format's json_name ("sp3"; an Earth orientation file:
  // its series' json_name, "iers_c04_20"); the satellites the file names,
  // and the satellite each is (OrbitFormat::satellite_of, through the table
  // of known satellites; null when unknown); its class (orbit_class_name).
  std::string format;
  std::vector<std::string> satellites;
  std::vector<const char*> satellite_names;
  std::string orbit_class;
  OrbitProvenance provenance;  // who made it, as its reader tells (OrbitFacts::provenance)

  // All: the product's epochs at `rate`, the orbit's records or the Earth
  // orientation file's days (within the leap-second table), and the
  // first and last of them in TAI s since 2000-01-01 00:00:00 (meaningless
  // when `count` is 0).
  std::size_t count = 0;
  double first_tai = 0.0;
  double last_tai = 0.0;

  // An error: the messages about the file, "ERROR: ..." lines joined by "; ".
  std::string error;
  // An orbit file refused only for want of an option (OrbitFacts::
  // missing_option), kept with the error; null otherwise. Not in the JSON.
  const char* missing_option = nullptr;
};

// The JSON line of `d`, with its line end, keys in this order:
//   product: {"path","kind":"product","layout","rates":[...],"rate",
//             "mission" (null when ""),"satellite" (null when unknown),
//             "ellipsoid_source" (null when none),"epochs","first_tai",
//             "last_tai"}
//   orbit:   {"path","kind":"orbit","format","satellites":[...],
//             "satellite_names":[... (null when unknown)],"orbit_class",
//             "provenance":{key:value,...} (provenance_by_key: a recurring
//             key's values joined with "\n"; {} when the file says nothing),
//             "records","first_tai","last_tai"}
//   eop:     {"path","kind":"eop","format","values","first_tai","last_tai"}
//   error:   {"path","kind":"error","error"}
// No spaces; texts escaped as json_string escapes them; the TAI figures
// printed "%.6f", null when there is no epoch or the figure is not finite.
std::string description_line(const FileDescription& d);
