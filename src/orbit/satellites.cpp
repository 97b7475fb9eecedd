#include "orbit/satellites.hpp"

#include <cctype>

namespace {

// The satellites, in launch order. Where each field comes from:
//   names: the mission attributes of the real products (Jason-1 GDR-E
//     "Jason-1", Sentinel-3A SRAL "Sentinel 3A", Sentinel-6A "Sentinel-6A",
//     SARAL "SARAL", HY-2B "HY-2B", CryoSat-2 L1B and L2I "Cryosat") and the
//     Mission of the real EOF files (Sentinel-1A POD "Sentinel-1A", the
//     CryoSat-2 Earth Explorer orbit "CryoSat"), Envisat as its DORIS orbit
//     files' product table names it (doris_product.cpp); the others as their
//     agencies name the missions.
//   SP3 ids: the header lines of the IDS SP3 files of TOPEX/Poseidon (L01,
//     grgtop03.b97344.e97348.D_S.sp3), Jason-2 (L27, grgja203.b08243.
//     e08247.D_S.sp3) and Sentinel-3A (L74, ssas3a20.b18358.e19003.DG_.sp3);
//     Jason-3's L39 from the CDDIS list of SP3-c satellite ids as DORIS
//     processing software cites it, and the IDS Jason-3 orbits name it so.
//     Left empty where the sources found disagree (Sentinel-6A: L40 and L76)
//     or only one secondary source gives an id (Jason-1, CryoSat-2,
//     Sentinel-3B, HY-2C): a wrong id would refuse a good pairing.
//   COSPAR ids: Jason-3 from the CNES CPF prediction of Jason-3 (its H2
//     line: 1600201); CryoSat-2, SARAL, Sentinel-3A/B, HY-2C and
//     Sentinel-6A from a table of the DORIS satellites in the ILRS form
//     (1001301, 1300901, 1601101, 1803901, 2006601, 2008601), the
//     Sentinels also from a catalogue of Copernicus satellites; left
//     empty where no source was read.
constexpr Satellite kSatellites[] = {
    {"TOPEX/Poseidon", {"TOPEX"}, "", "L01"},
    {"Jason-1", {}, "", ""},
    {"Envisat", {}, "", ""},
    {"Jason-2", {"OSTM/Jason-2"}, "", "L27"},
    {"CryoSat-2", {"CryoSat"}, "2010-013A", ""},
    {"HY-2A", {}, "", ""},
    {"SARAL", {"SARAL/AltiKa"}, "2013-009A", ""},
    {"Sentinel-1A", {}, "2014-016A", ""},  // SAR, not an altimeter: an orbit-only satellite
    {"Jason-3", {}, "2016-002A", "L39"},
    {"Sentinel-3A", {}, "2016-011A", "L74"},
    {"Sentinel-1B", {}, "2016-025A", ""},
    {"Sentinel-3B", {}, "2018-039A", ""},
    {"HY-2B", {}, "", ""},
    {"HY-2C", {}, "2020-066A", ""},
    {"Sentinel-6A", {"Sentinel-6 Michael Freilich"}, "2020-086A", ""},
    {"SWOT", {}, "", ""},
    {"Sentinel-6B", {}, "", ""},
};

// `name` folded as names are compared: its letters in lower case and its
// digits, nothing else.
std::string folded(std::string_view name) {
  std::string text;
  for (const char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) != 0) text += static_cast<char>(std::tolower(u));
  }
  return text;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) text.remove_suffix(1);
  return text;
}

}  // namespace

std::span<const Satellite> known_satellites() { return kSatellites; }

const Satellite* satellite_named(std::string_view name) {
  const std::string wanted = folded(name);
  if (wanted.empty()) return nullptr;
  for (const Satellite& s : kSatellites) {
    if (folded(s.name) == wanted) return &s;
    for (const char* spelling : s.spellings) {
      if (spelling != nullptr && folded(spelling) == wanted) return &s;
    }
  }
  return nullptr;
}

const Satellite* satellite_of_sp3_id(std::string_view id) {
  id = trimmed(id);
  if (id.empty()) return nullptr;
  for (const Satellite& s : kSatellites) {
    if (id == s.sp3_id) return &s;
  }
  return nullptr;
}

SatelliteIdentity identity_of_mission(std::string_view mission) {
  mission = trimmed(mission);
  if (mission.empty()) return {};
  return {SatelliteIdentity::Source::kMission, std::string(mission), satellite_named(mission)};
}

SatelliteIdentity identity_of_sp3_id(std::string_view id) {
  id = trimmed(id);
  if (id.empty()) return {};
  return {SatelliteIdentity::Source::kSp3Id, std::string(id), satellite_of_sp3_id(id)};
}

SatelliteMatch match_satellites(const SatelliteIdentity& a, const SatelliteIdentity& b) {
  if (a.satellite == nullptr || b.satellite == nullptr) return SatelliteMatch::kUnknown;
  return a.satellite == b.satellite ? SatelliteMatch::kSame : SatelliteMatch::kDifferent;
}

std::string identity_text(const SatelliteIdentity& identity) {
  switch (identity.source) {
    case SatelliteIdentity::Source::kNone:
      return "";
    case SatelliteIdentity::Source::kMission:
      return "mission \"" + identity.named + "\"";
    case SatelliteIdentity::Source::kSp3Id:
      return "satellite " + identity.named;
  }
  return "";
}
