// The satellites quelmar knows: the one table of their names as products and
// orbit files spell them, their COSPAR ids and their SP3 ids; and what a file
// says of its satellite, resolved through that table.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

// One satellite: a row of the table (satellites.cpp).
struct Satellite {
  const char* name;  // the name quelmar gives it in its messages and summaries: "Sentinel-6A"
  // Other spellings of the name that products (their mission attribute) and
  // EOF files (their Mission) write; unused places are null. The name itself
  // is always one.
  std::array<const char*, 3> spellings;
  const char* cospar;  // the international designator, "2016-002A"; "" when no source was sure of it
  const char* sp3_id;  // its id in SP3 files, "L39"; "" when no source was sure of it
};

// Every row of the table, in launch order.
std::span<const Satellite> known_satellites();

// The satellite whose name or one of its spellings is `name`, compared
// without regard to case and to the spaces, '-', '_' and '/' between letters
// and digits ("Sentinel 3A", "SENTINEL-3A" and "Sentinel-3A" are one), or
// null when no row has it (or `name` holds no letter or digit).
const Satellite* satellite_named(std::string_view name);

// The satellite whose SP3 id is `id` (exactly, blanks around it ignored), or
// null when no row has it.
const Satellite* satellite_of_sp3_id(std::string_view id);

// What one file says of its satellite.
struct SatelliteIdentity {
  enum class Source {
    kNone,     // the file names no satellite (a pos_vek file, a product without a mission attribute)
    kMission,  // a product's mission attribute, or an EOF file's Mission
    kSp3Id,    // the SP3 id of an SP3 file's satellite
  };
  Source source = Source::kNone;
  std::string named;                    // as the file names it; empty with kNone
  const Satellite* satellite = nullptr;  // `named` resolved through the table; null when it is not there
};

// The identity of a file whose mission (product attribute or EOF Mission) is
// `mission`; kNone when it is empty.
SatelliteIdentity identity_of_mission(std::string_view mission);

// The identity of an SP3 file's satellite `id`; kNone when it is empty.
SatelliteIdentity identity_of_sp3_id(std::string_view id);

// How two files' identities compare.
enum class SatelliteMatch {
  kUnknown,    // either names no satellite, or one the table does not know
  kSame,       // both resolve to one satellite
  kDifferent,  // they resolve to two satellites
};
SatelliteMatch match_satellites(const SatelliteIdentity& a, const SatelliteIdentity& b);

// How a message names what `identity` says: `mission "Sentinel 3A"` or
// `satellite L39`; "" with kNone.
std::string identity_text(const SatelliteIdentity& identity);
