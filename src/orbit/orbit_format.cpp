#include "orbit/orbit_format.hpp"

#include <algorithm>
#include <array>

#include "orbit/cpf_reader.hpp"
#include "orbit/doris_product.hpp"
#include "orbit/doris_reader.hpp"
#include "orbit/eof_reader.hpp"
#include "orbit/oem_reader.hpp"
#include "orbit/sp3_reader.hpp"

namespace {

// The root elements of an Earth Explorer file, the older and the newer.
constexpr std::string_view kEofRoots[] = {"Earth_Explorer_File", "Earth_Observation_File"};
// The UTF-8 byte order mark an XML file may begin with.
constexpr std::string_view kUtf8Bom = "\xef\xbb\xbf";

// The first line of an SP3 file: '#', the version letter, and P (positions)
// or V (positions and velocities).
bool starts_as_sp3(std::string_view start) {
  return start.size() >= 3 && start[0] == '#' && start[1] >= 'a' && start[1] <= 'd' &&
         (start[2] == 'P' || start[2] == 'V');
}

// Whether `start` holds a start tag of one of the root elements, "<NAME" or
// "<PREFIX:NAME", NAME followed by white space, '>' or '/'.
bool holds_eof_root_tag(std::string_view start) {
  for (const std::string_view root : kEofRoots) {
    for (std::size_t at = start.find(root); at != std::string_view::npos; at = start.find(root, at + 1)) {
      const std::size_t end = at + root.size();
      if (end < start.size() && std::string_view(" \t\r\n>/").find(start[end]) == std::string_view::npos) continue;
      // Back over a prefix to the '<' that opens the tag.
      std::size_t open = at;
      if (open > 0 && start[open - 1] == ':') {
        --open;
        while (open > 0 && std::string_view(" \t\r\n<>").find(start[open - 1]) == std::string_view::npos) --open;
      }
      if (open > 0 && start[open - 1] == '<') return true;
    }
  }
  return false;
}

// XML (after a byte order mark and white space, it opens with '<') whose
// root element, after any declaration and comments, is Earth_Explorer_File
// or Earth_Observation_File, in any namespace.
bool starts_as_eof(std::string_view start) {
  if (start.substr(0, kUtf8Bom.size()) == kUtf8Bom) start.remove_prefix(kUtf8Bom.size());
  const std::size_t first = start.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && start[first] == '<' && holds_eof_root_tag(start);
}

// The first line of a DORIS orbit file: its PRODUCT field, whose product
// type is one of the table of DORIS products.
bool starts_as_doris(std::string_view start) {
  constexpr std::string_view kProductField = "PRODUCT=\"";
  return start.starts_with(kProductField) && doris_product_of(start.substr(kProductField.size())) != nullptr;
}

int read_posvek(OrbitTable* orbit, const char* path, const OrbitRequest&, OrbitFacts* facts) {
  *facts = OrbitFacts{};
  return readposvekfile(orbit, path, kPosvekMaxRecords, &facts->fault);
}

int read_sp3(OrbitTable* orbit, const char* path, const OrbitRequest& request, OrbitFacts* facts) {
  Sp3Header header;
  const int status = readsp3file(orbit, path, request.satellite, &header);
  *facts = OrbitFacts{};
  facts->header_read = header.read;
  facts->satellites = std::move(header.satellites);
  facts->stated_class = std::move(header.orbit_type);
  facts->provenance = std::move(header.provenance);
  return status;
}

int read_eof(OrbitTable* orbit, const char* path, const OrbitRequest&, OrbitFacts* facts) {
  EofHeader header;
  const int status = readeoffile(orbit, path, &header);
  *facts = OrbitFacts{};
  if (!header.mission.empty()) facts->satellites.push_back(std::move(header.mission));
  facts->stated_class = std::move(header.file_type);
  facts->provenance = std::move(header.provenance);
  return status;
}

int read_doris(OrbitTable* orbit, const char* path, const OrbitRequest& request, OrbitFacts* facts) {
  DorisHeader header;
  const int status = readdorisfile(orbit, path, request.time_scale, &header);
  *facts = OrbitFacts{};
  facts->header_read = header.read;
  if (!header.satellite.empty()) facts->satellites.push_back(std::move(header.satellite));
  facts->stated_class = std::move(header.product_type);
  facts->provenance = std::move(header.provenance);
  if (header.time_scale_missing) facts->missing_option = "-doris-time";
  return status;
}

// Either form of a CCSDS orbit ephemeris message.
bool starts_as_oem(std::string_view start) { return starts_as_oem_kvn(start) || starts_as_oem_xml(start); }

int read_oem(OrbitTable* orbit, const char* path, const OrbitRequest& request, OrbitFacts* facts) {
  OemHeader header;
  const int status = readoemfile(orbit, path, request.satellite, &header);
  *facts = OrbitFacts{};
  facts->header_read = header.read;
  facts->satellites = std::move(header.objects);
  facts->frame = header.frame;
  facts->provenance = std::move(header.provenance);
  return status;
}

// The first record of a CPF file: "H1", blanks, "CPF" and a blank.
bool starts_as_cpf(std::string_view start) {
  if (!start.starts_with("H1")) return false;
  start.remove_prefix(2);
  const std::size_t format = start.find_first_not_of(" \t");
  return format != 0 && format != std::string_view::npos && start.substr(format, 3) == "CPF" &&
         start.size() > format + 3 && (start[format + 3] == ' ' || start[format + 3] == '\t');
}

int read_cpf(OrbitTable* orbit, const char* path, const OrbitRequest&, OrbitFacts* facts) {
  CpfHeader header;
  const int status = readcpffile(orbit, path, &header);
  *facts = OrbitFacts{};
  facts->header_read = header.read;
  if (!header.target.empty()) facts->satellites.push_back(std::move(header.target));
  facts->frame = header.frame;
  facts->provenance = std::move(header.provenance);
  return status;
}

// An OEM has no keyword for how its orbit was made (its COMMENT lines are
// free text, which no reading of them could trust): its class is unknown.
OrbitClass oem_orbit_class(std::string_view) { return OrbitClass::kUnknown; }

// A CPF file is a prediction, whatever it says.
OrbitClass cpf_orbit_class(std::string_view) { return OrbitClass::kPredicted; }

// A pos_vek file states no class: its orbits are precise ones.
OrbitClass posvek_orbit_class(std::string_view) { return OrbitClass::kPrecise; }

constexpr std::array<OrbitFormat, kOrbitFormatCount> kFormats = {{
    {"-posvek", "pos_vek", "pos_vek", "a pos_vek", "a pos_vek orbit file", "posvek",
     "the pos_vek orbit file", nullptr, first_posvek_line, false, read_posvek,
     posvek_orbit_class, nullptr, nullptr, "ORBIT_FILE", nullptr, nullptr},
    {"-sp3", "SP3", "SP3", "an SP3", "an SP3 orbit file", "sp3", "the orbit as an SP3 file, instead of -posvek",
     starts_as_sp3, nullptr, true, read_sp3, sp3_orbit_class, satellite_of_sp3_id, identity_of_sp3_id,
     "SP3_FILE [-sat ID]",
     "An SP3 orbit (SP3-c or SP3-d; plain, gzip, compress, bzip2 or xz) may keep its epochs\n"
     "in GPS, QZS, GAL, IRN, TAI, BDT, UTC or GLO time; UTC and GLO take their leap seconds\n"
     "from /usr/share/zoneinfo/leap-seconds.list (or a built-in copy), and a UTC epoch past\n"
     "the table's expiry is refused. A file of several satellites needs -sat ID (e.g. L40).\n"
     "Positions may have more decimals than F14.6, in the format's columns or wider fields.\n",
     "an SP3 file's satellite"},
    {"-eof", "EOF", "Earth Explorer orbit file", "an EOF", "an Earth Explorer orbit file (EOF)", "eof",
     "the orbit as an Earth Explorer orbit file (EOF), instead of -posvek", starts_as_eof, nullptr, false, read_eof,
     eof_orbit_class, satellite_named, identity_of_mission, "EOF_FILE",
     "An EOF orbit (Earth Explorer XML, e.g. AUX_POEORB or AUX_RESORB; plain, compressed as\n"
     "SP3 or zipped) takes its epochs from the TAI= times (a UTC= time alone goes through the\n"
     "leap-second table, and one beside TAI= must agree with it); positions in m, frame\n"
     "EARTH_FIXED. The root may be Earth_Explorer_File or Earth_Observation_File, in any XML\n"
     "namespace; a .TGZ or .tar.gz is read as the one .EOF it holds (beside its .HDR).\n",
     "an EOF file's Mission"},
    {"-doris", "DORIS", "DORIS orbit file", "a DORIS", "a DORIS orbit file", "doris",
     "the orbit as a DORIS orbit file with a PDS header (Envisat DOR_VOR_AX, CNES bulletin JA2_POR_AX), "
     "instead of -posvek",
     starts_as_doris, nullptr, false, read_doris, doris_orbit_class, satellite_named, identity_of_mission,
     "DORIS_FILE [-doris-time SCALE]",
     "A DORIS orbit with a PDS header (KEY=value lines, then one record a line; plain or\n"
     "compressed as SP3), told by its PRODUCT, is an Envisat one (DOR_VOR_AX precise,\n"
     "DOR_POR_AX restituted; UTC dates) or a CNES orbit bulletin of Jason-2 or SARAL\n"
     "(JA2_VOR_AX, SRL_VOR_AX precise; JA2_POR_AX, SRL_POR_AX restituted; JA2_PRE_AX\n"
     "predicted; day since 1950 and second of day); positions in m, Earth-fixed. A bulletin\n"
     "does not state its time scale: -doris-time utc or tai gives it. Each data set must\n"
     "hold the NUM_DSR records of DSR_SIZE bytes it announces.\n",
     "a DORIS file's product type"},
    {"-oem", "OEM", "CCSDS orbit ephemeris message", "an OEM", "a CCSDS orbit ephemeris message (OEM)", "oem",
     "the orbit as a CCSDS orbit ephemeris message (OEM, KVN or XML), instead of -posvek", starts_as_oem, nullptr,
     true, read_oem, oem_orbit_class, satellite_named, identity_of_mission, "OEM_FILE [-sat OBJECT] [-eop FILE]",
     "A CCSDS orbit ephemeris message (OEM 1.0 to 3.0, KVN text or XML; plain, compressed as\n"
     "SP3 or zipped) is read segment by segment: CENTER_NAME EARTH, REF_FRAME ITRF (ITRF-93,\n"
     "ITRF-97, ITRF2000 ... ITRF2020) or the inertial GCRF, ICRF, EME2000, TIME_SYSTEM UTC,\n"
     "TAI, GPS or TT, positions in km or m; only the USEABLE_START_TIME ... USEABLE_STOP_TIME\n"
     "span is used, and no interpolation reaches across the boundary of two segments. A\n"
     "file of several objects needs -sat with an OBJECT_NAME or OBJECT_ID.\n",
     "an OEM's OBJECT_NAME"},
    {"-cpf", "CPF", "ILRS CPF prediction file", "a CPF", "an ILRS CPF prediction file", "cpf",
     "the orbit as an ILRS CPF prediction file (versions 1 and 2), instead of -posvek", starts_as_cpf, nullptr, false,
     read_cpf, cpf_orbit_class, satellite_named, identity_of_mission, "CPF_FILE",
     "A CPF orbit (ILRS Consolidated Prediction Format, versions 1 and 2; plain, compressed\n"
     "or zipped) is a prediction, read as the predicted class: its 10 records' MJD and\n"
     "second of day are UTC, through the leap-second table (86400.x is the leap second of a\n"
     "day that ends with one, and a record's leap-second flag must agree with the table);\n"
     "positions in m, of the centre of mass, in reference frame 0 (Earth-fixed) or 2\n"
     "(mean of J2000: EME2000, turned Earth-fixed with -eop FILE).\n",
     "a CPF file's target"},
}};
// kOrbitFormatCount rows, every one of them given down to its synopsis: a
// row too few, or a field too few, would be left empty by the array's own initialisation, and found only at run time.
static_assert(std::all_of(kFormats.begin(), kFormats.end(),
                          [](const OrbitFormat& f) { return f.option != nullptr && f.synopsis_operand != nullptr; }),
              "kOrbitFormatCount is not the number of rows of kFormats");

}  // namespace

std::span<const OrbitFormat> orbit_formats() { return kFormats; }

const OrbitFormat* orbit_format_starting(std::string_view start) {
  for (const OrbitFormat& format : kFormats) {
    if (format.starts_as != nullptr && format.starts_as(start)) return &format;
  }
  return nullptr;
}

const OrbitFormat* orbit_format_by_first_line(const char* path, bool* blank) {
  *blank = false;
  for (const OrbitFormat& format : kFormats) {
    if (format.first_line == nullptr) continue;
    switch (format.first_line(path)) {
      case PosvekLine::kRecord:
        return &format;
      case PosvekLine::kBlank:
        *blank = true;
        return &format;
      case PosvekLine::kInvalid:
        break;
    }
  }
  return nullptr;
}

const OrbitFormat* orbit_format_of_option(std::string_view option) {
  for (const OrbitFormat& format : kFormats) {
    if (option == format.option) return &format;
  }
  return nullptr;
}

const OrbitFormat* orbit_format_of_json_name(std::string_view json_name) {
  for (const OrbitFormat& format : kFormats) {
    if (json_name == format.json_name) return &format;
  }
  return nullptr;
}

OrbitClass orbit_class_of(const OrbitFormat& format, const OrbitFacts& facts) {
  return format.orbit_class(facts.stated_class);
}

std::vector<const OrbitFormat*> formats_in_recognition_order() {
  std::vector<const OrbitFormat*> order;
  for (const OrbitFormat& format : kFormats) {
    if (format.starts_as != nullptr) order.push_back(&format);
  }
  for (const OrbitFormat& format : kFormats) {
    if (format.starts_as == nullptr) order.push_back(&format);
  }
  return order;
}

std::string listed(const std::vector<std::string>& items, std::string_view last) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? last : std::string_view(", ");
    text += items[i];
  }
  return text;
}

std::string inertial_frame_refusal(const char* path, const OrbitFacts& facts) {
  if (facts.frame == ReferenceFrame::kEarthFixed) return "";
  // The file's own name of its frame where it gives one (an OEM's REF_FRAME,
  // "ICRF" read as GCRF), else the frame's.
  std::string name = reference_frame_name(facts.frame);
  for (const auto& [key, value] : facts.provenance) {
    if (key == "ref_frame") name = value;
  }
  return std::string("File ") + path + " gives its positions in the inertial frame " + name +
         ", not in an Earth-fixed one";
}
