/*
 * Turns the text fields of an orbit message into the values the orbit table needs. Time systems
 * and frames are found by exact name in constant tables, and the name lists shown in fault
 * messages are built from the same tables, so the two cannot disagree. An epoch takes two steps:
 * parse_oem_epoch yields a calendar reading with no time system attached, then oem_gps_epoch
 * applies the system that oem_time_system found. Nothing here keeps state, and failures go back as
 * return values for the caller to report.
 */
#include "orbit/oem_record.hpp"

#include <array>
#include <cstdio>
#include <vector>

#include "orbit/eof_record.hpp"
#include "orbit/orbit_format.hpp"
#include "time/civil_date.hpp"
#include "time/time_constants.hpp"

namespace {

constexpr std::int64_t kMillisecondsPerSecond = 1000;
constexpr double kMetresPerKilometre = 1000.0;

// TT has no scale of its own here: it is read as TAI and its constant lead is taken off afterwards
// in oem_gps_epoch. oem_time_system returns pointers into this table, which stay valid for the
// whole run.
constexpr std::array<OemTimeSystem, 4> kTimeSystems = {{
    {"UTC", TimeSystem::kUtc, 0},
    {"TAI", TimeSystem::kTai, 0},
    {"GPS", TimeSystem::kGps, 0},
    {"TT", TimeSystem::kTai, kTtMinusTaiMilliseconds},
}};

struct FrameName {
  const char* name;
  ReferenceFrame frame;
};
// ITRF-93 and ITRF-97 are the registry's spellings of the older
// realisations; the later ones are written without the hyphen.
constexpr std::array<FrameName, 11> kFrames = {{
    {"ITRF", ReferenceFrame::kEarthFixed},
    {"ITRF-93", ReferenceFrame::kEarthFixed},
    {"ITRF-97", ReferenceFrame::kEarthFixed},
    {"ITRF2000", ReferenceFrame::kEarthFixed},
    {"ITRF2005", ReferenceFrame::kEarthFixed},
    {"ITRF2008", ReferenceFrame::kEarthFixed},
    {"ITRF2014", ReferenceFrame::kEarthFixed},
    {"ITRF2020", ReferenceFrame::kEarthFixed},
    {"GCRF", ReferenceFrame::kGcrf},
    {"ICRF", ReferenceFrame::kGcrf},
    {"EME2000", ReferenceFrame::kEme2000},
}};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Characters of a text shown in a message.
constexpr std::size_t kShownChars = 40;

}  // namespace

bool parse_oem_epoch(std::string_view text, CalendarEpoch* epoch) {
  text = trim_xml_space(text);
  if (text.ends_with('Z')) text.remove_suffix(1);
  // "yyyy-dddThh:mm:ss": the day of the year, rewritten as the calendar
  // date the EOF time parser reads, which checks the rest.
  constexpr std::size_t kOrdinalChars = 8;  // "yyyy-ddd"
  // The size test comes first so that index 8 exists. A calendar date such as "2024-03-01T..." has
  // '-' at index 7 and falls through to the plain parse.
  if (text.size() > kOrdinalChars && text[4] == '-' && text[kOrdinalChars] == 'T' && is_digit(text[5]) &&
      is_digit(text[6]) && is_digit(text[7])) {
    for (std::size_t i = 0; i < 4; ++i) {
      if (!is_digit(text[i])) return false;
    }
    const std::int64_t year = (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
    const std::int32_t day_of_year = (text[5] - '0') * 100 + (text[6] - '0') * 10 + (text[7] - '0');
    const std::int32_t days_in_year = days_in_month(year, 2) == 29 ? 366 : 365;
    // Checked before the conversion, since day 366 of 2023 would otherwise carry over into
    // 2024-01-01 and look like a valid date.
    if (day_of_year < 1 || day_of_year > days_in_year) return false;
    // Day 1 is January 1st itself, hence the - 1: day 60 is 59 days later, February 29th in 2024
    // but March 1st in 2023.
    const CivilDate date = civil_from_days(days_from_civil(year, 1, 1) + day_of_year - 1);
    char calendar[16];
    std::snprintf(calendar, sizeof calendar, "%04d-%02d-%02d", static_cast<int>(date.year), date.month, date.day);
    std::string rewritten = calendar;
    // The part kept starts at the 'T', so "2024-060T12:00:00" becomes "2024-02-29T12:00:00".
    rewritten.append(text.substr(kOrdinalChars));
    return parse_eof_time(rewritten, "", epoch);
  }
  return parse_eof_time(text, "", epoch);
}

const OemTimeSystem* oem_time_system(std::string_view name) {
  for (const OemTimeSystem& s : kTimeSystems) {
    if (name == s.name) return &s;
  }
  return nullptr;
}

std::string oem_time_system_names() {
  std::vector<std::string> names;
  for (const OemTimeSystem& s : kTimeSystems) names.emplace_back(s.name);
  return listed(names, " or ");
}

EpochConversion oem_gps_epoch(const CalendarEpoch& epoch, const OemTimeSystem& system, const LeapSecondTable* leaps,
                              double* gps) {
  std::int64_t whole = 0;
  const EpochConversion c = gps_seconds_of(epoch, system.scale, leaps, &whole);
  if (c != EpochConversion::kOk) return c;
  double fraction = epoch.fraction;
  if (system.ahead_ms != 0) {
    // The lead's whole seconds come off the whole count, its milliseconds
    // off the fraction (exact to the double's rounding of one subtraction
    // below 1 s), borrowing a second when the fraction turns negative.
    whole -= system.ahead_ms / kMillisecondsPerSecond;
    // With a lead of 32184 ms, 32 comes off the whole count and 0.184 off the fraction. A fraction
    // of 0.1 then gives -0.084, so one more second is borrowed and 0.916 remains.
    fraction -= static_cast<double>(system.ahead_ms % kMillisecondsPerSecond) / kMillisecondsPerSecond;
    if (fraction < 0.0) {
      whole -= 1;
      fraction += 1.0;
    }
  }
  *gps = static_cast<double>(whole) + fraction;
  return EpochConversion::kOk;
}

bool oem_reference_frame(std::string_view name, ReferenceFrame* frame) {
  for (const FrameName& f : kFrames) {
    if (name == f.name) {
      *frame = f.frame;
      return true;
    }
  }
  return false;
}

std::string oem_reference_frame_names() {
  std::vector<std::string> names;
  for (const FrameName& f : kFrames) names.emplace_back(f.name);
  return listed(names, " or ");
}

bool oem_position_unit(std::string_view unit, double* factor) {
  if (unit == "km") {
    *factor = kMetresPerKilometre;
    return true;
  }
  if (unit == "m") {
    *factor = 1.0;
    return true;
  }
  return false;
}

std::string shown_oem_text(std::string_view text) {
  std::string s(text.substr(0, kShownChars));
  for (char& c : s) {
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be
    // negative and be replaced as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  if (text.size() > kShownChars) s += "...";
  return s;
}
