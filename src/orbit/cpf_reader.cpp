#include "orbit/cpf_reader.hpp"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "orbit/blank_fields.hpp"
#include "orbit/cpf_record.hpp"
#include "orbit/line_reading.hpp"
#include "orbit/orbit_fault.hpp"
#include "time/civil_date.hpp"
#include "time/epoch_fault.hpp"
#include "time/leap_seconds.hpp"
#include "time/time_constants.hpp"
#include "time/time_system.hpp"

namespace {

// What the format's documentation (ILRS, Consolidated Laser Ranging
// Prediction Format, versions 1.01 and 2.00) defines that the reader relies on.

// The versions read: 1 (2006) and 2 (2018, which adds the sub-daily sequence
// number to H1 and the target location to H2).
constexpr std::int64_t kFirstVersion = 1;
constexpr std::int64_t kLastVersion = 2;

// H2 reference frames: 0 geocentric true body-fixed (the terrestrial frame),
// 1 geocentric space-fixed true of date, 2 geocentric space-fixed mean of
// date J2000 (the mean equator and equinox of J2000.0).
constexpr std::int64_t kFrameBodyFixed = 0;
constexpr std::int64_t kFrameTrueOfDate = 1;
constexpr std::int64_t kFrameJ2000 = 2;
// H2 target location (version 2): 1 is an Earth orbit.
constexpr std::int64_t kLocationEarthOrbit = 1;

// The fields of the header records, from field 2 on (field 1 is the record
// type): their names as the messages give them. Version 1 has the fields of
// version 2 but the H1 sub-daily sequence number and the H2 target location.
constexpr std::array<const char*, 11> kH1Fields = {
    "format", "version", "ephemeris source", "production year", "production month", "production day",
    "production hour", "sequence number", "sub-daily sequence number", "target name", "notes"};
constexpr std::array<const char*, 22> kH2Fields = {
    "ILRS satellite id", "SIC", "NORAD id", "start year", "start month", "start day", "start hour", "start minute",
    "start second", "end year", "end month", "end day", "end hour", "end minute", "end second",
    "time between table entries", "compatibility with TIVs", "target type", "reference frame",
    "rotational angle type", "centre of mass correction", "target location"};
// H1 field 9 and H2 field 23, which version 1 has not.
constexpr std::int32_t kH1SubDailyField = 10;
constexpr std::int32_t kH2LocationField = 23;
constexpr std::int32_t kH2FrameField = 20;
constexpr std::int32_t kH2RotationField = 21;
constexpr std::int32_t kH2ComField = 22;
// H1 fields by number.
constexpr std::int32_t kH1SourceField = 4;
constexpr std::int32_t kH1YearField = 5;
constexpr std::int32_t kH1SequenceField = 9;
// H2 fields by number.
constexpr std::int32_t kH2IdField = 2;
constexpr std::int32_t kH2SicField = 3;
constexpr std::int32_t kH2NoradField = 4;

// The position record "10 DIRECTION MJD SECOND_OF_DAY LEAP_FLAG X Y Z".
constexpr std::int32_t kPositionFields = 8;
constexpr std::array<const char*, kPositionFields - 1> kPositionFieldNames = {
    "direction flag", "MJD", "second of day", "leap second flag", "X", "Y", "Z"};
constexpr std::int32_t kDirectionField = 2;
constexpr std::int32_t kMjdField = 3;
constexpr std::int32_t kSecondField = 4;
constexpr std::int32_t kLeapFlagField = 5;
constexpr std::int32_t kXField = 6;
// Direction flag 0: instantaneous vectors at a common epoch (1 and 2 are the
// transmit and receive legs of a light-time solution).
constexpr std::int64_t kCommonEpoch = 0;
// The largest leap-second flag, a value of TAI - UTC (I2).
constexpr std::int64_t kMaxLeapFlag = 99;
// MJDs of years 1 and 9999, the calendar the epochs are converted in.
constexpr std::int64_t kFirstMjd = -678575;  // 0001-01-01
constexpr std::int64_t kLastMjd = 2973483;   // 9999-12-31

// Data records read past: 20 velocity, 30 corrections, 40 transponder, 50
// offset from the centre of the main body, 60 rotation angle of the offset,
// 70 Earth orientation; header records read past: H3, H4 (transponder), H5
// (centre of mass to reflector offset).
constexpr std::array<std::string_view, 6> kSkippedData = {"20", "30", "40", "50", "60", "70"};
constexpr std::array<std::string_view, 3> kSkippedHeader = {"H3", "H4", "H5"};

bool one_of(std::string_view type, std::span<const std::string_view> types) {
  for (std::string_view t : types) {
    if (type == t) return true;
  }
  return false;
}

// H2 fields of the start and end dates (year, month, day).
constexpr std::int32_t kH2StartYearField = 5;
constexpr std::int32_t kH2EndYearField = 11;

// The NTP second of the midnight that begins the calendar day `y`-`m`-`d`,
// or of the one that ends it (`end`); nullopt for a date outside years 1 to
// 9999, months 1 to 12 and days 1 to 31 (the H2 dates are not otherwise
// checked: they bound only what the leap-second flag may say).
std::optional<std::int64_t> midnight_ntp(std::int64_t y, std::int64_t m, std::int64_t d, bool end) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  const std::int64_t days = days_from_civil(y, static_cast<std::int32_t>(m), static_cast<std::int32_t>(d));
  return kNtpAt1970 + (days + (end ? 1 : 0)) * kSecondsPerDay;
}

// Whether a step of `table` after `from` and at or before `to` (NTP s), a
// leap second between the two, makes TAI - UTC `offset`.
bool step_makes(const LeapSecondTable& table, std::int64_t from, std::int64_t to, std::int64_t offset) {
  for (const LeapSecondTable::Step& step : table.steps) {
    if (step.ntp > from && step.ntp <= to && step.tai_minus_utc == offset) return true;
  }
  return false;
}

// At most this many characters of a field are shown in a message.
constexpr std::size_t kShownChars = 24;

// `text` for a message: cut to kShownChars characters ("..." after),
// control characters and bytes beyond ASCII as '?'.
std::string shown(std::string_view text) {
  std::string s;
  for (std::size_t i = 0; i < text.size() && i < kShownChars; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    s += c < 0x20 || c > 0x7e ? '?' : static_cast<char>(c);
  }
  if (text.size() > kShownChars) s += "...";
  return s;
}

// One pass over the lines of one file.
class CpfReader {
 public:
  CpfReader(OrbitTable* orbit, const char* path, CpfHeader* header) : orbit_(orbit), path_(path), header_(header) {}

  int read();

 private:
  enum class Part { kFirst, kHeader, kData, kDone };

  // Writes "ERROR: <what> at line N of file F" and returns 1.
  int fault(const char* format, ...) __attribute__((format(printf, 2, 3)));

  int record(std::string_view line);
  int h1();
  int h2();
  int end_of_header();
  int position();

  // Field `n` (from 1) of the record as an integer, or a fault naming it in
  // `names` (whose first entry is field 2's) of record `type`.
  int integer(std::int32_t n, std::span<const char* const> names, const char* type, std::int64_t* value);
  // The record of `type` has at least `needed` fields, or a fault.
  int enough_fields(const char* type, std::int32_t needed);
  void provenance(const char* key, std::string_view value);

  OrbitTable* orbit_;
  const char* path_;
  CpfHeader header_read_;  // filled as read; copied out to header_
  CpfHeader* header_;      // null: not asked for

  long long line_number_ = 0;
  Part part_ = Part::kFirst;
  std::array<std::string_view, kCpfMaxFields> fields_{};
  std::int32_t field_count_ = 0;
  std::int64_t version_ = 0;
  bool have_h2_ = false;
  const LeapSecondTable* leaps_ = &current_leap_seconds();
  double last_epoch_ = 0.0;
  // The file's span by H2, from the midnight before its start to the one
  // after its end (NTP s); empty when H2's dates are no dates.
  std::int64_t span_from_ = 0;
  std::int64_t span_to_ = 0;
};

int CpfReader::fault(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write_orbit_fault(path_, line_number_, -1, format, args);
  va_end(args);
  return 1;
}

void CpfReader::provenance(const char* key, std::string_view value) {
  header_read_.provenance.emplace_back(key, std::string(value));
}

int CpfReader::enough_fields(const char* type, std::int32_t needed) {
  if (field_count_ >= needed) return 0;
  return fault("%s record of %d fields, too few for CPF version %lld (at least %d)", type, field_count_,
               static_cast<long long>(version_), needed);
}

int CpfReader::integer(std::int32_t n, std::span<const char* const> names, const char* type, std::int64_t* value) {
  const std::string_view field = fields_[n - 1];
  if (parse_cpf_integer(field, value)) return 0;
  return fault("Invalid %s \"%s\" (field %d of the %s record)", names[n - 2], shown(field).c_str(), n, type);
}

int CpfReader::h1() {
  // "H1 CPF VERSION ...": the version decides how many fields follow.
  if (field_count_ < 3 || !parse_cpf_integer(fields_[2], &version_))
    return fault("Invalid version \"%s\" (field 3 of the H1 record)",
                 field_count_ < 3 ? "" : shown(fields_[2]).c_str());
  if (version_ < kFirstVersion || version_ > kLastVersion)
    return fault("CPF version %lld is not supported (only 1 and 2 are)", static_cast<long long>(version_));
  // Version 1 has no sub-daily sequence number: its target name is field 10.
  const bool sub_daily = version_ >= 2;
  const std::int32_t target_field = sub_daily ? kH1SubDailyField + 1 : kH1SubDailyField;
  if (enough_fields("H1", target_field) != 0) return 1;
  std::int64_t date[4];
  for (std::int32_t k = 0; k < 4; ++k) {
    if (integer(kH1YearField + k, kH1Fields, "H1", &date[k]) != 0) return 1;
  }
  char production[48];
  std::snprintf(production, sizeof production, "%04lld-%02lld-%02lldT%02lldZ", static_cast<long long>(date[0]),
                static_cast<long long>(date[1]), static_cast<long long>(date[2]), static_cast<long long>(date[3]));
  std::int64_t unused;
  if (integer(kH1SequenceField, kH1Fields, "H1", &unused) != 0) return 1;
  if (sub_daily && integer(kH1SubDailyField, kH1Fields, "H1", &unused) != 0) return 1;
  provenance("source", fields_[kH1SourceField - 1]);
  provenance("production_date", production);
  provenance("sequence", fields_[kH1SequenceField - 1]);
  if (sub_daily) provenance("sub_daily_sequence", fields_[kH1SubDailyField - 1]);
  const std::string_view target = fields_[target_field - 1];
  provenance("target", target);
  header_read_.target = std::string(target);
  // The notes: the rest of the line, its blanks inside kept.
  if (field_count_ > target_field) {
    const std::string_view first = fields_[target_field];
    const std::string_view last = fields_[std::min(field_count_, kCpfMaxFields) - 1];
    provenance("notes", std::string_view(first.data(), last.data() + last.size() - first.data()));
  }
  part_ = Part::kHeader;
  return 0;
}

int CpfReader::h2() {
  if (have_h2_) return fault("Second H2 record");
  const std::int32_t needed = version_ >= 2 ? kH2LocationField : kH2LocationField - 1;
  if (enough_fields("H2", needed) != 0) return 1;
  std::array<std::int64_t, kH2LocationField + 1> v{};
  for (std::int32_t n = 2; n <= needed; ++n) {
    if (integer(n, kH2Fields, "H2", &v[n]) != 0) return 1;
  }
  switch (v[kH2FrameField]) {
    case kFrameBodyFixed:
      header_read_.frame = ReferenceFrame::kEarthFixed;
      break;
    case kFrameJ2000:
      header_read_.frame = ReferenceFrame::kEme2000;
      break;
    case kFrameTrueOfDate:
      return fault("Reference frame 1, true of date (field 20 of the H2 record), is not supported: only 0, "
                   "Earth-fixed, and 2, mean of J2000, are");
    default:
      return fault("Unknown reference frame %lld (field 20 of the H2 record; 0, 1 and 2 are defined)",
                   static_cast<long long>(v[kH2FrameField]));
  }
  if (v[kH2RotationField] != 0)
    return fault("Rotational angle type %lld (field 21 of the H2 record) is not supported: only 0, none, is",
                 static_cast<long long>(v[kH2RotationField]));
  if (v[kH2ComField] == 1)
    return fault("Centre of mass correction applied (field 22 of the H2 record is 1): the positions are the "
                 "retroreflector array's, not the centre of mass's");
  if (v[kH2ComField] != 0)
    return fault("Invalid centre of mass correction %lld (field 22 of the H2 record; 0 and 1 are defined)",
                 static_cast<long long>(v[kH2ComField]));
  if (version_ >= 2 && v[kH2LocationField] != kLocationEarthOrbit)
    return fault("Target location %lld (field 23 of the H2 record) is not an Earth orbit (1)",
                 static_cast<long long>(v[kH2LocationField]));
  provenance("ilrs_id", fields_[kH2IdField - 1]);
  provenance("sic", fields_[kH2SicField - 1]);
  provenance("norad_id", fields_[kH2NoradField - 1]);
  const std::optional<std::int64_t> from =
      midnight_ntp(v[kH2StartYearField], v[kH2StartYearField + 1], v[kH2StartYearField + 2], false);
  const std::optional<std::int64_t> to =
      midnight_ntp(v[kH2EndYearField], v[kH2EndYearField + 1], v[kH2EndYearField + 2], true);
  if (from && to) {
    span_from_ = *from;
    span_to_ = *to;
  }
  have_h2_ = true;
  return 0;
}

int CpfReader::end_of_header() {
  if (!have_h2_) return fault("CPF header without its H2 record");
  header_read_.read = true;
  if (header_ != nullptr) *header_ = header_read_;
  part_ = Part::kData;
  return 0;
}

int CpfReader::position() {
  if (field_count_ != kPositionFields)
    return fault("10 record of %d fields, not %d", field_count_, kPositionFields);
  std::int64_t direction, mjd, leap_flag;
  if (integer(kDirectionField, kPositionFieldNames, "10", &direction) != 0) return 1;
  if (direction != kCommonEpoch)
    return fault("Direction flag %lld (field 2 of the 10 record) is not read: only 0, instantaneous vectors at a "
                 "common epoch, is",
                 static_cast<long long>(direction));
  if (integer(kMjdField, kPositionFieldNames, "10", &mjd) != 0) return 1;
  if (mjd < kFirstMjd || mjd > kLastMjd)
    return fault("Invalid MJD \"%s\" (field 3 of the 10 record)", shown(fields_[kMjdField - 1]).c_str());
  std::int32_t second;
  double fraction;
  const std::string_view second_text = fields_[kSecondField - 1];
  // A day has 86400 seconds, 86401 when it ends with a leap second.
  if (!parse_cpf_second_of_day(second_text, &second, &fraction) || second > kSecondsPerDay)
    return fault("Invalid second of day \"%s\" (field 4 of the 10 record)", shown(second_text).c_str());
  if (integer(kLeapFlagField, kPositionFieldNames, "10", &leap_flag) != 0) return 1;
  if (leap_flag < 0 || leap_flag > kMaxLeapFlag)
    return fault("Invalid leap second flag \"%s\" (field 5 of the 10 record)",
                 shown(fields_[kLeapFlagField - 1]).c_str());
  double xyz[3];
  for (std::int32_t k = 0; k < 3; ++k) {
    const std::string_view field = fields_[kXField - 1 + k];
    if (!parse_cpf_decimal(field, &xyz[k]))
      return fault("Invalid %s \"%s\" (field %d of the 10 record)", kPositionFieldNames[kXField - 2 + k],
                   shown(field).c_str(), kXField + k);
  }

  // The UTC calendar epoch: second 86400 of a day is its 23:59:60.
  const std::int64_t days = mjd - kMjdAt1970;
  const CivilDate date = civil_from_days(days);
  const bool leap_second = second == kSecondsPerDay;
  const std::int32_t clock = leap_second ? static_cast<std::int32_t>(kSecondsPerDay - 1) : second;
  const CalendarEpoch epoch{static_cast<std::int32_t>(date.year),
                            date.month,
                            date.day,
                            static_cast<std::int32_t>(clock / kSecondsPerHour),
                            static_cast<std::int32_t>(clock % kSecondsPerHour / kSecondsPerMinute),
                            static_cast<std::int32_t>(clock % kSecondsPerMinute + (leap_second ? 1 : 0)),
                            fraction};
  std::int64_t whole;
  const EpochConversion conversion = gps_seconds_of(epoch, TimeSystem::kUtc, leaps_, &whole);
  if (conversion == EpochConversion::kSecond60)
    return fault("Second of day %s (field 4 of the 10 record) on a day that ends without a leap second",
                 shown(second_text).c_str());
  if (conversion != EpochConversion::kOk) return fault("%s", epoch_conversion_fault(conversion, leaps_).c_str());

  // The flag names the TAI - UTC of a new leap second: the table's at this
  // epoch (a record after the step), or the one after a leap second at the
  // end of the record's day or within the file's span (records before the
  // step, which a file may flag as well). The epoch itself comes from the
  // table in every case.
  if (leap_flag != 0) {
    const std::int64_t midnight = kNtpAt1970 + days * kSecondsPerDay;
    std::int32_t here = 0;
    // The conversion succeeded, so the table covers the epoch.
    (void)tai_minus_utc(*leaps_, midnight + clock, &here);
    if (leap_flag != here && !step_makes(*leaps_, midnight, midnight + kSecondsPerDay, leap_flag) &&
        !step_makes(*leaps_, span_from_, span_to_, leap_flag))
      return fault("Leap second flag %lld (field 5 of the 10 record) contradicts the leap-second table (%s): TAI - "
                   "UTC is %d s at this epoch, and no leap second of this day or of the file's span (H2) makes it "
                   "%lld s",
                   static_cast<long long>(leap_flag), leaps_->source.c_str(), here, static_cast<long long>(leap_flag));
  }

  const double t = static_cast<double>(whole) + fraction;
  // Interpolation needs strictly increasing epochs.
  if (!orbit_->t.empty() && !(t > last_epoch_)) return fault("Epochs must increase strictly");
  last_epoch_ = t;
  // The interpolation indexes the table with 32-bit integers.
  if (orbit_->t.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    return fault("More positions than the orbit table holds");
  orbit_->append(t, xyz[0], xyz[1], xyz[2]);
  return 0;
}

int CpfReader::record(std::string_view line) {
  field_count_ = split_blank_fields(line, fields_.data(), kCpfMaxFields);
  if (field_count_ == 0) return 0;  // a blank line
  const std::string_view type = fields_[0];
  if (part_ == Part::kFirst) {
    if (type != "H1" || field_count_ < 2 || fields_[1] != "CPF")
      return fault("Not a CPF file (the first record is not H1 CPF)");
    return h1();
  }
  if (type == "00") return 0;  // a comment
  if (part_ == Part::kData) {
    // Most frequent first.
    if (type == "10") return position();
    if (one_of(type, kSkippedData)) return 0;
    if (type == "99") {
      part_ = Part::kDone;
      return 0;
    }
    if (type.starts_with('H')) return fault("Header record %s after the end of the header (H9)", shown(type).c_str());
  } else {
    if (type == "H2") return h2();
    if (type == "H9") return end_of_header();
    if (one_of(type, kSkippedHeader)) return 0;
    if (type == "H1") return fault("Second H1 record");
    if (type == "10" || type == "99" || one_of(type, kSkippedData))
      return fault("Record %s before the end of the header (H9)", shown(type).c_str());
  }
  return fault("Unknown record type \"%s\"", shown(type).c_str());
}

int CpfReader::read() {
  orbit_->clear();
  const int status = read_lines(path_, &line_number_, [this](std::string_view line) {
    if (record(line) != 0) return LineOutcome::kFault;
    return part_ == Part::kDone ? LineOutcome::kEnd : LineOutcome::kNext;  // anything after 99 is not read
  });
  if (header_ != nullptr && !header_->read) *header_ = header_read_;
  if (status != 0) return 1;
  return finish_lines(path_, line_number_, part_ != Part::kFirst, part_ == Part::kDone, "CPF", "99 record",
                      orbit_->size());
}

}  // namespace

int readcpffile(OrbitTable* orbit, const char* path, CpfHeader* header) {
  if (header != nullptr) *header = CpfHeader{};
  return CpfReader(orbit, path, header).read();
}
