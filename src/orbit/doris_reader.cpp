/*
 * Turns the lines of a DORIS orbit file into rows of the orbit table, with a reader that is first
 * in the header and then among the records. read() passes each line to header_line() until the
 * first line after the descriptors that is no header line; that line closes the header and is
 * itself the first record. The descriptors gathered on the way then tell record_line() how many
 * lines each data set has and how long they are. Just the lines of the last data set reach
 * orbit_record(), which converts the epoch and appends the position. The product type must be
 * known, the descriptors checked and the time scale chosen before any record is converted.
 */
#include "orbit/doris_reader.hpp"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "orbit/doris_product.hpp"
#include "orbit/doris_record.hpp"
#include "orbit/orbit_fault.hpp"
#include "orbit/orbit_lines.hpp"
#include "orbit/pds_header.hpp"
#include "time/epoch_fault.hpp"
#include "time/leap_seconds.hpp"

namespace {

// The header fields that tell who made the orbit and how.
constexpr std::array<std::string_view, 7> kProvenanceKeys = {
    "PRODUCT", "PROC_STAGE", "PROC_CENTER", "PROC_TIME", "SOFTWARE_VER", "ACQUISITION_STATION", "SPH_DESCRIPTOR"};

// Records reserved ahead at most, whatever NUM_DSR says: a damaged count
// must not reserve memory the file does not fill (a day at 10 s is 8640).
constexpr std::int64_t kMaxReserved = 1 << 20;

// The time scales -doris-time names.
struct TimeScaleName {
  std::string_view name;
  TimeSystem system;
};
constexpr std::array<TimeScaleName, 2> kTimeScales = {{{"utc", TimeSystem::kUtc}, {"tai", TimeSystem::kTai}}};

// One data set descriptor, as far as the reader needs it.
struct DataSet {
  std::string name;
  long long line = 0;       // of its DS_NAME
  std::int64_t records = -1;  // NUM_DSR; -1 until read
  std::int64_t record_size = -1;  // DSR_SIZE, bytes with the line end
  std::int64_t size = -1;   // DS_SIZE, bytes
};

// One object reads one file: read() empties the orbit table but resets none of the counters below,
// so a second file needs a new object. The int methods return 0 to go on and 1 once an error line
// has been written. The pointers are borrowed.
class DorisReader {
 public:
  DorisReader(OrbitTable* orbit, const char* path, const char* time_scale, DorisHeader* header)
      : orbit_(orbit), path_(path), time_scale_(time_scale), header_(header) {}

  int read();

 private:
  // Writes "ERROR: <what> at line N of file F" for the current line and returns 1.
  [[gnu::format(printf, 2, 3)]] int fault(const char* format, ...) {
    // The implicit `this` counts as argument 1 in the format attribute, hence format 2 and first
    // variable argument 3. Returning 1 lets callers write `return fault(...)`.
    va_list args;
    va_start(args, format);
    write_orbit_fault(path_, line_number_, -1, format, args);
    va_end(args);
    return 1;
  }

  int header_line(std::string_view line);
  int field(const PdsField& f);
  int integer_field(const PdsField& f, std::int64_t* value);
  int end_of_header();
  int choose_time_scale();
  int record_line(std::string_view line);
  int orbit_record(std::string_view line);

  OrbitTable* orbit_;
  const char* path_;
  const char* time_scale_;
  DorisHeader* header_;  // null: not asked for

  // Stays 0 when the file yields no line, which is how read() tells an empty file.
  long long line_number_ = 0;
  bool in_header_ = true;
  // Null until the PRODUCT line is accepted; field() lets nothing else pass before it, so later
  // steps use it unchecked.
  const DorisProduct* product_ = nullptr;
  std::int64_t descriptor_count_ = -1;  // NUM_DSD
  std::vector<DataSet> data_sets_;
  TimeSystem time_system_ = TimeSystem::kUtc;
  // Set by choose_time_scale(), and only for a time scale that needs leap seconds; null otherwise.
  const LeapSecondTable* leaps_ = nullptr;

  // An index into data_sets_; equal to its size once all of them are passed.
  std::size_t data_set_ = 0;      // the data set being read
  std::int64_t records_read_ = 0;  // of data_set_
  bool done_ = false;             // every data set read
  // Means something only once the orbit table has a row.
  double last_epoch_ = 0.0;
};

// Negative numbers are refused, which also keeps -1 free to mean "not read yet" in the counts this
// fills. At most 40 characters of a bad value are shown.
int DorisReader::integer_field(const PdsField& f, std::int64_t* value) {
  if (f.quoted || !parse_pds_integer(f.value, value) || *value < 0)
    return fault("Invalid %.*s \"%.*s\"", static_cast<int>(f.key.size()), f.key.data(),
                 static_cast<int>(std::min<std::size_t>(f.value.size(), 40)), f.value.data());
  return 0;
}

// Takes in one KEY=value line. The first must be a quoted PRODUCT of a known type; after that,
// unknown keys are passed over. NUM_DSR, DSR_SIZE and DS_SIZE belong to the latest DS_NAME, so the
// order of lines matters.
int DorisReader::field(const PdsField& f) {
  if (line_number_ == 1 || product_ == nullptr) {
    if (f.key != "PRODUCT" || !f.quoted) return fault("Not a DORIS orbit file (its first line is not PRODUCT=\"...\")");
    product_ = doris_product_of(f.value);
    if (product_ == nullptr) {
      std::string types;
      for (const DorisProduct& p : doris_products()) types += std::string(types.empty() ? "" : " ") + p.type;
      return fault("Product \"%.*s\" is of no DORIS orbit product type quelmar reads (%s)",
                   static_cast<int>(std::min<std::size_t>(f.value.size(), 62)), f.value.data(), types.c_str());
    }
    if (header_ != nullptr) {
      header_->satellite = product_->satellite;
      header_->product_type = product_->type;
    }
  }
  if (header_ != nullptr && !f.value.empty() &&
      std::find(kProvenanceKeys.begin(), kProvenanceKeys.end(), f.key) != kProvenanceKeys.end())
    header_->provenance.emplace_back(std::string(f.key), std::string(f.value));
  if (f.key == "NUM_DSD") return integer_field(f, &descriptor_count_);
  if (f.key == "DS_NAME") {
    data_sets_.push_back(DataSet{std::string(f.value), line_number_});
    return 0;
  }
  // Before the first DS_NAME there is no descriptor for a size or count to belong to.
  if (data_sets_.empty()) return 0;
  DataSet& set = data_sets_.back();
  if (f.key == "NUM_DSR") return integer_field(f, &set.records);
  if (f.key == "DSR_SIZE") return integer_field(f, &set.record_size);
  if (f.key == "DS_SIZE") return integer_field(f, &set.size);
  return 0;
}

int DorisReader::header_line(std::string_view line) {
  PdsField f;
  switch (parse_pds_line(line, &f)) {
    case PdsLine::kField:
      return field(f);
    case PdsLine::kSpacer:
      return line_number_ == 1 ? fault("Not a DORIS orbit file (its first line is not PRODUCT=\"...\")") : 0;
    case PdsLine::kInvalid:
      break;
  }
  if (line_number_ == 1) return fault("Not a DORIS orbit file (its first line is not PRODUCT=\"...\")");
  // The first line that is no header line after the descriptors is the
  // first record; before them, a damaged header.
  if (data_sets_.empty()) return fault("Invalid header line (not KEY=value)");
  // The header must be closed first, since record_line() needs its checked sizes and time scale.
  // The same line is then passed on, or the first record would be lost.
  if (end_of_header() != 0) return 1;
  return record_line(line);
}

int DorisReader::end_of_header() {
  in_header_ = false;
  if (descriptor_count_ < 0) return fault("The header has no NUM_DSD before its first record");
  if (descriptor_count_ != static_cast<std::int64_t>(data_sets_.size()))
    return fault("The header announces %lld data set descriptors (NUM_DSD) and holds %zu before its first record",
                 static_cast<long long>(descriptor_count_), data_sets_.size());
  for (const DataSet& set : data_sets_) {
    const char* missing = set.records < 0 ? "NUM_DSR" : set.record_size < 0 ? "DSR_SIZE" : set.size < 0 ? "DS_SIZE" : nullptr;
    if (missing != nullptr)
      return plain_fault("Data set descriptor \"" + set.name + "\" at line " + std::to_string(set.line) + " of file " +
                         path_ + " has no " + missing);
    // The tests run in this order for a reason: a size of at least 1 makes the division valid, and
    // the division shows that the product cannot overflow before it is computed. With NUM_DSR 8640
    // and DSR_SIZE 130, DS_SIZE must be 1123200.
    if (set.record_size < 1 || set.records > std::numeric_limits<std::int64_t>::max() / set.record_size ||
        set.size != set.records * set.record_size)
      return plain_fault("Data set descriptor \"" + set.name + "\" at line " + std::to_string(set.line) + " of file " +
                         path_ + ": DS_SIZE is " + std::to_string(set.size) + " bytes, not NUM_DSR x DSR_SIZE = " +
                         std::to_string(set.records) + " x " + std::to_string(set.record_size));
  }
  // Set before the time scale is chosen, so the caller has a complete header even when the file is
  // then refused for its time scale.
  if (header_ != nullptr) header_->read = true;
  if (choose_time_scale() != 0) return 1;
  // back() is valid because header_line() comes here only with at least one descriptor. The cap
  // limits the reservation, not the number of records read.
  orbit_->reserve(static_cast<std::size_t>(std::min(data_sets_.back().records, kMaxReserved)));
  return 0;
}

int DorisReader::choose_time_scale() {
  // Checked before the product kind, so an unknown name is refused for both kinds and the bulletin
  // case below can rely on time_system_.
  if (time_scale_ != nullptr && !parse_doris_time_scale(time_scale_, &time_system_))
    return plain_fault(std::string("-doris-time takes utc or tai, not \"") + time_scale_ + "\"");
  switch (product_->records) {
    case DorisRecords::kEnvisat:
      if (time_scale_ != nullptr && time_system_ != TimeSystem::kUtc)
        return plain_fault("File " + std::string(path_) + " is " + product_->kind_name + " (" + product_->type +
                           "), whose epochs are UTC: -doris-time " + time_scale_ + " contradicts it");
      time_system_ = TimeSystem::kUtc;
      break;
    case DorisRecords::kCnesBulletin:
      if (time_scale_ == nullptr && header_ != nullptr) header_->time_scale_missing = true;
      if (time_scale_ == nullptr)
        return plain_fault("File " + std::string(path_) + " is " + product_->kind_name + " (" + product_->type +
                           "), which does not state the time scale of its epochs: give it with -doris-time utc "
                           "or -doris-time tai");
      break;
  }
  // Must follow the switch, which settles time_system_.
  if (needs_leap_seconds(time_system_)) leaps_ = &current_leap_seconds();
  return 0;
}

// Counts a line against the current data set. With sets of 1 and 8640 records, the first line is
// only measured and counted; the second moves on to the last set and is stored as its record 1.
int DorisReader::record_line(std::string_view line) {
  if (done_) {
    if (line.find_first_not_of(' ') == std::string_view::npos) return 0;
    return fault("Line after the last of the records that the data sets' NUM_DSR announce");
  }
  // Data sets of no record (none of the files read has one) are passed.
  while (data_set_ < data_sets_.size() && records_read_ == data_sets_[data_set_].records) {
    ++data_set_;
    records_read_ = 0;
  }
  // Reached when the last data sets announce no records. The repeated call goes no deeper, as
  // done_ now sends the line to the trailing-line check above.
  if (data_set_ == data_sets_.size()) {
    done_ = true;
    return record_line(line);
  }
  const DataSet& set = data_sets_[data_set_];
  // DSR_SIZE includes the line end, which `line` lacks: a size of 130 requires 129 characters.
  // Data sets that are read past are held to this too.
  if (static_cast<std::int64_t>(line.size()) != set.record_size - 1)
    return fault("Record of %zu characters in data set \"%s\", whose DSR_SIZE is %lld bytes with the line end",
                 line.size(), set.name.c_str(), static_cast<long long>(set.record_size));
  ++records_read_;
  if (data_set_ + 1 == data_sets_.size() && orbit_record(line) != 0) return 1;
  if (data_set_ + 1 == data_sets_.size() && records_read_ == set.records) done_ = true;
  return 0;
}

int DorisReader::orbit_record(std::string_view line) {
  DorisRecord r;
  const DorisFieldFault f = product_->records == DorisRecords::kEnvisat ? parse_envisat_doris_record(line, &r)
                                                                        : parse_cnes_bulletin_record(line, &r);
  if (f.field != nullptr) {
    const int shown = static_cast<int>(std::min<std::size_t>(f.text.size(), 40));
    // A `last` of 0 marks a fault located by field number; otherwise first and last are columns.
    if (f.last == 0) return fault("Invalid %s \"%.*s\" (field %d)", f.field, shown, f.text.data(), f.first);
    return fault("Invalid %s \"%.*s\" (columns %d-%d)", f.field, shown, f.text.data(), f.first, f.last);
  }
  std::int64_t whole;
  const EpochConversion conversion = gps_seconds_of(r.epoch, time_system_, leaps_, &whole);
  if (conversion != EpochConversion::kOk) return fault("%s", epoch_conversion_fault(conversion, leaps_).c_str());
  // The whole seconds are kept as an integer until here, so the fraction is added in a single
  // rounding. For an epoch in 2018, t is near 5.8e8 and neighbouring doubles are about 1.2e-7 s
  // apart.
  const double t = static_cast<double>(whole) + r.epoch.fraction;
  // Interpolation needs strictly increasing epochs.
  if (!orbit_->t.empty() && !(t > last_epoch_)) return fault("Epoch not after the previous record's");
  // The interpolation indexes the table with 32-bit integers.
  if (orbit_->t.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    return fault("More records than the orbit table holds");
  last_epoch_ = t;
  // Appended after every check, so a refused record leaves the table with the rows before it.
  orbit_->append(t, r.x, r.y, r.z);
  return 0;
}

int DorisReader::read() {
  orbit_->clear();
  const int status = read_orbit_lines(
      path_,
      [this](std::string_view line, long long number) {
        // Set before the dispatch, so that fault() names the line being handled.
        line_number_ = number;
        return in_header_ ? header_line(line) : record_line(line);
      },
      &line_number_);
  if (status != 0) return 1;
  if (line_number_ == 0) return plain_fault("Empty file " + std::string(path_) + ": no PDS header");
  // Only a line that is no header line ends the header, so a file whose data sets all announce 0
  // records also stops here.
  if (in_header_)
    return plain_fault("File " + std::string(path_) + " ends after line " + std::to_string(line_number_) +
                       " in its header, before any record (cut short?)");
  if (!done_) {
    // Data sets of no record at the end are complete.
    while (data_set_ < data_sets_.size() && records_read_ == data_sets_[data_set_].records) {
      ++data_set_;
      records_read_ = 0;
    }
    // A data set is still short of its count, for instance 8000 records read of 8640. The rows
    // already stored stay in the table.
    if (data_set_ < data_sets_.size()) {
      const DataSet& set = data_sets_[data_set_];
      return plain_fault("File " + std::string(path_) + " ends after line " + std::to_string(line_number_) +
                         " with " + std::to_string(records_read_) + " of the " + std::to_string(set.records) +
                         " records that NUM_DSR announces for data set \"" + set.name + "\" (cut short?)");
    }
  }
  std::printf("*** SUCCESS reading DORIS file. %d records\n", orbit_->size());
  return 0;
}

}  // namespace

// The match is exact and case-sensitive: "UTC" is not accepted.
bool parse_doris_time_scale(std::string_view text, TimeSystem* system) {
  for (const TimeScaleName& scale : kTimeScales) {
    if (text == scale.name) {
      *system = scale.system;
      return true;
    }
  }
  return false;
}

// The header is reset before anything is read, so a reused one carries nothing over from an
// earlier file. The reader lives for this call only, and so do its borrowed pointers.
int readdorisfile(OrbitTable* orbit, const char* path, const char* time_scale, DorisHeader* header) {
  if (header != nullptr) *header = DorisHeader{};
  return DorisReader(orbit, path, time_scale, header).read();
}
