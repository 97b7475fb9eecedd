#include "orbit/sp3_reader.hpp"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "io/archive_line_reader.hpp"
#include "orbit/orbit_fault.hpp"
#include "orbit/orbit_text_lines.hpp"
#include "orbit/sp3_record.hpp"
#include "time/epoch_fault.hpp"
#include "time/leap_seconds.hpp"
#include "time/time_system.hpp"

namespace {

// SP3 positions are in kilometres; the orbit table holds metres.
constexpr double kMetresPerKilometre = 1000.0;

// One pass over the lines of one file.
class Sp3Reader {
 public:
  Sp3Reader(OrbitTable* orbit, const char* path, const char* satellite, Sp3Header* header)
      : orbit_(orbit), path_(path), satellite_(satellite), header_(header) {}

  int read();

 private:
  enum class Part { kFirstLine, kSecondLine, kHeader, kData, kDone };

  // Writes "ERROR: <what> at line N of file F" and returns 1.
  int fault(const char* format, ...) __attribute__((format(printf, 2, 3)));

  int header_line(std::string_view line);
  // Adds (key, text) to the header's provenance when the header is asked
  // for, unless `text` is empty.
  void keep_provenance(const char* key, std::string_view text);
  int end_of_header();  // at the first epoch line: check the header, choose the satellite
  int epoch_line(std::string_view line);
  int position_line(std::string_view line);
  int end_of_file();
  std::string satellite_list() const;

  OrbitTable* orbit_;
  const char* path_;
  const char* satellite_;
  Sp3Header* header_;  // null: not asked for
  std::string orbit_type_;  // of the first line

  long long line_number_ = 0;
  Part part_ = Part::kFirstLine;
  Sp3FirstLine first_{};
  std::int32_t satellite_count_ = -1;  // -1 until the first "+" line
  long long satellite_line_ = 0;       // the last "+" line
  std::vector<Sp3SatelliteId> satellites_;
  bool have_time_system_ = false;
  TimeSystem time_system_ = TimeSystem::kGps;
  const LeapSecondTable* leaps_ = nullptr;

  // By dense satellite index: its place in the header's list (-1: not
  // listed), and the epoch (from 1) of its last position record.
  std::vector<std::int32_t> listed_;
  std::vector<std::int64_t> last_record_epoch_;
  std::int32_t chosen_ = -1;  // dense index of the satellite read

  std::int64_t epochs_ = 0;  // epoch lines read
  std::int64_t epoch_whole_ = 0;  // the current epoch: whole GPS seconds and fraction
  double epoch_fraction_ = 0.0;
  double last_epoch_ = 0.0;
};

int Sp3Reader::fault(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write_orbit_fault(path_, line_number_, -1, format, args);
  va_end(args);
  return 1;
}

std::string Sp3Reader::satellite_list() const {
  std::string list;
  for (const Sp3SatelliteId& id : satellites_) {
    if (!list.empty()) list += ' ';
    list += id.text();
  }
  return list;
}

void Sp3Reader::keep_provenance(const char* key, std::string_view text) {
  if (header_ == nullptr || text.empty()) return;
  header_->provenance.emplace_back(key, text);
}

int Sp3Reader::header_line(std::string_view line) {
  switch (part_) {
    case Part::kFirstLine: {
      const Sp3FirstLineFault f = parse_sp3_first_line(line, &first_);
      if (f == Sp3FirstLineFault::kNotSp3)
        return fault("Not an SP3 file (the first line does not begin with #c or #d, and P or V)");
      if (line[1] != 'c' && line[1] != 'd')
        return fault("SP3 version '%c' is not supported (only SP3-c and SP3-d are)", line[1]);
      if (f == Sp3FirstLineFault::kEpochCount) return fault("Invalid number of epochs (columns 33-39) in the SP3 header");
      orbit_type_ = sp3_orbit_type_field(line);
      for (const Sp3HeaderText& text : sp3_first_line_texts()) keep_provenance(text.key, sp3_header_text(line, text));
      part_ = Part::kSecondLine;
      return 0;
    }
    case Part::kSecondLine:
      if (!line.starts_with("##")) return fault("Invalid SP3 header: the second line does not begin with ##");
      part_ = Part::kHeader;
      return 0;
    default:
      break;
  }
  if (line.starts_with("/*")) {
    keep_provenance("comment", sp3_comment_text(line));
    return 0;
  }
  if (line.starts_with("++") || line.starts_with("%f") || line.starts_with("%i")) return 0;
  if (line.starts_with("+")) {
    if (satellite_count_ < 0) {
      if (!parse_sp3_satellite_count(line, &satellite_count_) || satellite_count_ == 0) {
        satellite_count_ = -1;
        return fault("Invalid number of satellites (columns 4-6) in the SP3 header");
      }
    }
    satellite_line_ = line_number_;
    for (std::int32_t k = 0; k < kSp3SlotsPerLine; ++k) {
      if (static_cast<std::int32_t>(satellites_.size()) == satellite_count_) break;
      const std::string_view slot = sp3_satellite_slot(line, k);
      if (slot.empty() || slot == "  0") break;
      Sp3SatelliteId id;
      if (!parse_sp3_satellite_id(slot, &id))
        return fault("Invalid satellite identifier \"%.*s\" in the SP3 header", static_cast<int>(slot.size()),
                     slot.data());
      if (listed_[id.index()] >= 0) return fault("Satellite %s is listed twice in the SP3 header", id.text().c_str());
      listed_[id.index()] = static_cast<std::int32_t>(satellites_.size());
      satellites_.push_back(id);
    }
    return 0;
  }
  if (line.starts_with("%c")) {
    if (have_time_system_) return 0;  // the second "%c" line holds nothing the reader needs
    const std::string_view name = sp3_time_system_field(line);
    if (!parse_time_system(name, &time_system_))
      return fault("Unknown time system \"%.*s\" (columns 10-12; known: GPS QZS GAL IRN TAI BDT UTC GLO)",
                   static_cast<int>(name.size()), name.data());
    have_time_system_ = true;
    if (needs_leap_seconds(time_system_)) leaps_ = &current_leap_seconds();
    return 0;
  }
  if (line.starts_with("*")) return end_of_header() != 0 ? 1 : epoch_line(line);
  if (line.starts_with("EOF")) return end_of_header() != 0 ? 1 : end_of_file();  // a file without epochs
  return fault("Invalid SP3 header line");
}

int Sp3Reader::end_of_header() {
  if (satellite_count_ < 0) return fault("SP3 header without its satellite list (+ lines)");
  if (static_cast<std::int32_t>(satellites_.size()) != satellite_count_)
    return fault("SP3 header lists %zu of its %d satellites", satellites_.size(), satellite_count_);
  if (!have_time_system_) return fault("SP3 header without its time system (%%c line)");
  if (header_ != nullptr) {
    header_->read = true;
    header_->satellites.clear();
    for (const Sp3SatelliteId& id : satellites_) header_->satellites.push_back(id.text());
    header_->orbit_type = orbit_type_;
  }
  if (satellite_ == nullptr) {
    if (satellites_.size() > 1)
      return plain_fault("File " + std::string(path_) + " holds several satellites (" + satellite_list() +
                         "): choose one with -sat");
    chosen_ = satellites_.front().index();
  } else {
    Sp3SatelliteId wanted;
    const std::string_view text(satellite_);
    if (!parse_sp3_satellite_id(text, &wanted) || listed_[wanted.index()] < 0)
      return plain_fault("Satellite " + std::string(text) + " is not in file " + std::string(path_) +
                         ", which holds " + satellite_list());
    chosen_ = wanted.index();
  }
  part_ = Part::kData;
  return 0;
}

int Sp3Reader::epoch_line(std::string_view line) {
  CalendarEpoch epoch;
  if (!parse_sp3_epoch_line(line, &epoch)) return fault("Invalid epoch line");
  std::int64_t whole;
  const EpochConversion conversion = gps_seconds_of(epoch, time_system_, leaps_, &whole);
  if (conversion != EpochConversion::kOk) return fault("%s", epoch_conversion_fault(conversion, leaps_).c_str());
  const double t = static_cast<double>(whole) + epoch.fraction;
  // Interpolation needs strictly increasing epochs.
  if (epochs_ > 0 && !(t > last_epoch_)) return fault("Epochs must increase strictly");
  last_epoch_ = t;
  epoch_whole_ = whole;
  epoch_fraction_ = epoch.fraction;
  ++epochs_;
  return 0;
}

int Sp3Reader::position_line(std::string_view line) {
  Sp3SatelliteId id;
  double x_km, y_km, z_km;
  if (!parse_sp3_position_line(line, &id, &x_km, &y_km, &z_km)) return fault("Invalid position record");
  const std::int32_t index = id.index();
  if (listed_[index] < 0) return fault("Position record of satellite %s, which the header does not list", id.text().c_str());
  if (last_record_epoch_[index] == epochs_)
    return fault("Second position record of satellite %s in one epoch", id.text().c_str());
  last_record_epoch_[index] = epochs_;
  if (index != chosen_) return 0;
  // 0, 0, 0 is how SP3 marks a missing position.
  if (x_km == 0.0 && y_km == 0.0 && z_km == 0.0) return 0;
  const double x = x_km * kMetresPerKilometre, y = y_km * kMetresPerKilometre, z = z_km * kMetresPerKilometre;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return fault("Invalid position record");
  // The interpolation indexes the table with 32-bit integers.
  if (orbit_->t.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    return fault("More positions than the orbit table holds");
  orbit_->append(static_cast<double>(epoch_whole_) + epoch_fraction_, x, y, z);
  return 0;
}

int Sp3Reader::end_of_file() {
  if (epochs_ != first_.epochs)
    return fault("The SP3 header announces %lld epochs, the file holds %lld", static_cast<long long>(first_.epochs),
                 static_cast<long long>(epochs_));
  part_ = Part::kDone;
  return 0;
}

int Sp3Reader::read() {
  orbit_->clear();
  ArchiveLineReader reader;
  if (!open_orbit_file(&reader, path_)) return 1;
  listed_.assign(kSp3SatelliteIds, -1);
  last_record_epoch_.assign(kSp3SatelliteIds, 0);

  std::string_view line;
  for (OrbitLine got; (got = next_orbit_line(&reader, path_, &line_number_, &line)) != OrbitLine::kEnd;) {
    if (got == OrbitLine::kError) return 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // CRLF line ends
    if (part_ != Part::kData) {
      if (header_line(line) != 0) return 1;
      if (part_ == Part::kDone) break;  // EOF right after the header
      continue;
    }
    // Data lines, most frequent first.
    const char kind = line.empty() ? ' ' : line[0];
    int rc = 0;
    if (kind == 'P') {
      rc = position_line(line);
    } else if (kind == '*') {
      rc = epoch_line(line);
    } else if (kind == 'V' || line.starts_with("EP") || line.starts_with("EV")) {
      // velocities and correlations: not needed
    } else if (line.starts_with("EOF")) {
      rc = end_of_file();
    } else if (line.find_first_not_of(" \t") != std::string_view::npos) {
      rc = fault("Invalid record");
    }
    if (rc != 0) return 1;
    if (part_ == Part::kDone) break;  // anything after EOF is not read
  }
  reader.close();
  switch (part_) {
    case Part::kFirstLine:
      return plain_fault("Empty file " + std::string(path_) + ": no SP3 header");
    case Part::kDone:
      break;
    default:
      return plain_fault("File " + std::string(path_) + " ends after line " + std::to_string(line_number_) +
                         " without its EOF line (cut short?)");
  }
  std::printf("*** SUCCESS reading SP3 file. %d records\n", orbit_->size());
  return 0;
}

}  // namespace

int readsp3file(OrbitTable* orbit, const char* path, const char* satellite, Sp3Header* header) {
  if (header != nullptr) *header = Sp3Header{};
  return Sp3Reader(orbit, path, satellite, header).read();
}
