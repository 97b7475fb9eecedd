#include "earth/earth_orientation_file.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "io/archive_line_reader.hpp"
#include "io/content_start.hpp"
#include "time/civil_date.hpp"
#include "time/time_constants.hpp"

namespace {

// Bytes of a file's content that recognition reads: a C04 series' whole
// header, and a finals2000A file's first line, lie within them.
constexpr std::size_t kRecognitionBytes = 4096;

// The Modified Julian Date of 1900-01-01, the origin of NTP seconds, days:
// 15020, the days of the NTP count before 1970 taken from 1970's MJD.
constexpr std::int64_t kMjdAt1900 = kMjdAt1970 - kNtpAt1970 / kSecondsPerDay;

// Milliarcseconds in a second of arc (finals2000A gives dX, dY in mas).
constexpr double kMasPerArcsec = 1000.0;

// Hours in a day, and how far a C04 line's hour may be from its MJD's
// fraction of a day, h: half the hundredth of a day (0.24 h) it is written to.
constexpr double kHoursPerDay = 24.0;
constexpr double kHourTolerance = 0.12;

// The most one day's values may follow the day before: the series are
// daily (or twice daily); a gap would leave the interpolation's error unknown.
constexpr double kMaxStepDays = 1.0;

// A two-digit year of a finals2000A file is of the 1900s up to this MJD
// (1999-12-31), of the 2000s after it.
constexpr double kFinalsLastMjdOf1900s = 51543.0;

// One line's values, in the file's units but dX, dY in arcsec.
struct DayValues {
  std::int64_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  double mjd = 0.0;  // UTC, fractional for a day's value at another hour than 0h
  double ut1_minus_utc = 0.0;  // s
  double xp = 0.0;             // arcsec
  double yp = 0.0;             // arcsec
  double dx = 0.0;             // arcsec
  double dy = 0.0;             // arcsec
};

// What a line of a file came to.
enum class LineRead {
  kValues,    // a day's values
  kNoValues,  // no line of values: a C04 header line; a finals2000A day without all five values
  kFault,     // a line of values that does not parse: `what` says why
};

// Parses the whole of `text` (blanks around it allowed) as a finite decimal
// number. Returns false, `value` untouched, for anything else.
bool parse_number(std::string_view text, double* value) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double parsed = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

// `text` parsed as a whole number (parse_number with no fraction).
bool parse_whole(std::string_view text, std::int64_t* value) {
  double parsed = 0.0;
  if (!parse_number(text, &parsed) || parsed != std::floor(parsed) || std::fabs(parsed) > 1e9) return false;
  *value = static_cast<std::int64_t>(parsed);
  return true;
}

// Whether the date and the MJD of `v` name the same UTC day. The day is
// compared as a double, which holds it exactly, so that an MJD of any size
// is no integer conversion out of range.
bool date_agrees(const DayValues& v) {
  if (v.month < 1 || v.month > 12 || v.day < 1 || v.day > days_in_month(v.year, v.month)) return false;
  return static_cast<double>(days_from_civil(v.year, v.month, v.day) + kMjdAt1970) == std::floor(v.mjd);
}

// The fields of `line` separated by blanks.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(" \t", at)) != std::string_view::npos) {
    const std::size_t end = line.find_first_of(" \t", at);
    fields.push_back(line.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) break;
    at = end;
  }
  return fields;
}

// What the title line of a C04 series' header holds, before its version.
constexpr std::string_view kC04Title = "EOP (IERS)";

// Where a C04 series keeps its values: the number of fields of a line and
// the place (from 0) of each one read; `hour` -1 for a series without it.
struct C04Columns {
  std::size_t fields;
  int hour, mjd, xp, yp, ut1_minus_utc, dx, dy;
  const char* marker;  // what its header names it by ("14 C04")
};

// 3(I4),I7,2(F11.6),2(F12.7),2(F11.6),2(F11.6),2(F11.7),2(F12.6):
// year month day MJD x y UT1-UTC LOD dX dY, and six errors.
constexpr C04Columns kC04Of14 = {16, -1, 3, 4, 5, 6, 8, 9, "14 C04"};
// 4(I4),F10.2,... : year month day hour MJD x y UT1-UTC dX dY xrt yrt LOD,
// and eight errors.
constexpr C04Columns kC04Of20 = {21, 3, 4, 5, 6, 7, 8, 9, "20 C04"};

// A line of a C04 series laid out as `columns`: kValues when its first field
// is a year, kNoValues for a header line.
LineRead read_c04_line(const C04Columns& columns, std::string_view line, DayValues* v, std::string* what) {
  const std::vector<std::string_view> f = fields_of(line);
  std::int64_t year = 0;
  if (f.empty() || f[0].size() != 4 || !parse_whole(f[0], &year)) return LineRead::kNoValues;
  if (f.size() != columns.fields) {
    *what = "A line of " + std::to_string(f.size()) + " fields, where the series has " +
            std::to_string(columns.fields) + " (a file cut short?)";
    return LineRead::kFault;
  }
  std::int64_t month = 0;
  std::int64_t day = 0;
  std::int64_t hour = 0;
  if (!parse_whole(f[1], &month) || !parse_whole(f[2], &day) ||
      (columns.hour >= 0 && !parse_whole(f[columns.hour], &hour))) {
    *what = "Invalid date";
    return LineRead::kFault;
  }
  v->year = year;
  v->month = static_cast<std::int32_t>(month);
  v->day = static_cast<std::int32_t>(day);
  const struct {
    int place;
    double* value;
    const char* name;
  } numbers[] = {{columns.mjd, &v->mjd, "MJD"},     {columns.xp, &v->xp, "x"},   {columns.yp, &v->yp, "y"},
                 {columns.ut1_minus_utc, &v->ut1_minus_utc, "UT1-UTC"}, {columns.dx, &v->dx, "dX"},
                 {columns.dy, &v->dy, "dY"}};
  for (const auto& number : numbers) {
    if (!parse_number(f[number.place], number.value)) {
      *what = std::string("Invalid ") + number.name + " (field " + std::to_string(number.place + 1) + ")";
      return LineRead::kFault;
    }
  }
  // A series of another hour than 0h UTC (20 C04 at 12h) gives it both as
  // its hour and as the MJD's fraction, which must agree to the hundredth of
  // a day the MJD is written to.
  if (hour < 0 || hour > 23 || !date_agrees(*v) ||
      std::fabs((v->mjd - std::floor(v->mjd)) * kHoursPerDay - static_cast<double>(hour)) > kHourTolerance) {
    *what = "The date and the MJD disagree";
    return LineRead::kFault;
  }
  return LineRead::kValues;
}

LineRead read_c04_14_line(std::string_view line, DayValues* v, std::string* what) {
  return read_c04_line(kC04Of14, line, v, what);
}
LineRead read_c04_20_line(std::string_view line, DayValues* v, std::string* what) {
  return read_c04_line(kC04Of20, line, v, what);
}

// The columns (from 1, inclusive) of a finals2000A line, as its ReadMe
// describes them: the Bulletin A values.
struct Columns {
  std::size_t first, last;
};
constexpr Columns kFinalsYear = {1, 2}, kFinalsMonth = {3, 4}, kFinalsDay = {5, 6}, kFinalsMjd = {8, 15};
constexpr Columns kFinalsPoleFlag = {17, 17}, kFinalsXp = {19, 27}, kFinalsYp = {38, 46};
constexpr Columns kFinalsUt1Flag = {58, 58}, kFinalsUt1 = {59, 68};
constexpr Columns kFinalsNutationFlag = {96, 96}, kFinalsDx = {98, 106}, kFinalsDy = {117, 125};

// The text of `line` in `c`, shorter (or empty) where the line ends before.
std::string_view columns_of(std::string_view line, Columns c) {
  if (line.size() < c.first) return {};
  return line.substr(c.first - 1, c.last - c.first + 1);
}

// Whether `text` holds nothing but blanks.
bool blank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// Whether the flag of a finals2000A value is there: I (IERS) or P (prediction).
bool is_flag(std::string_view text) { return text == "I" || text == "P"; }

LineRead read_finals_line(std::string_view line, DayValues* v, std::string* what) {
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::int64_t day = 0;
  if (!parse_whole(columns_of(line, kFinalsYear), &year) || !parse_whole(columns_of(line, kFinalsMonth), &month) ||
      !parse_whole(columns_of(line, kFinalsDay), &day) || !parse_number(columns_of(line, kFinalsMjd), &v->mjd)) {
    *what = "No date and MJD in columns 1-15 (not a line of a finals2000A file)";
    return LineRead::kFault;
  }
  v->year = year + (v->mjd <= kFinalsLastMjdOf1900s ? 1900 : 2000);
  v->month = static_cast<std::int32_t>(month);
  v->day = static_cast<std::int32_t>(day);
  if (!date_agrees(*v)) {
    *what = "The date and the MJD disagree";
    return LineRead::kFault;
  }
  const struct {
    Columns flag, value;
    double* out;
    const char* name;
  } numbers[] = {{kFinalsPoleFlag, kFinalsXp, &v->xp, "PM-x"},
                 {kFinalsPoleFlag, kFinalsYp, &v->yp, "PM-y"},
                 {kFinalsUt1Flag, kFinalsUt1, &v->ut1_minus_utc, "UT1-UTC"},
                 {kFinalsNutationFlag, kFinalsDx, &v->dx, "dX"},
                 {kFinalsNutationFlag, kFinalsDy, &v->dy, "dY"}};
  for (const auto& number : numbers) {
    if (blank(columns_of(line, number.flag)) && blank(columns_of(line, number.value))) return LineRead::kNoValues;
  }
  for (const auto& number : numbers) {
    if (!is_flag(columns_of(line, number.flag)) || !parse_number(columns_of(line, number.value), number.out)) {
      *what = std::string("Invalid ") + number.name + " (column " + std::to_string(number.flag.first) +
              " a flag I or P, columns " + std::to_string(number.value.first) + "-" +
              std::to_string(number.value.last) + " its value)";
      return LineRead::kFault;
    }
  }
  v->dx /= kMasPerArcsec;
  v->dy /= kMasPerArcsec;
  return LineRead::kValues;
}

// The first line of `start` that is not blank, whole (its leading blanks
// are part of its columns).
std::string_view first_line(std::string_view start) {
  while (!start.empty()) {
    const std::size_t end = start.find('\n');
    std::string_view line = start.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!blank(line)) return line;
    if (end == std::string_view::npos) break;
    start.remove_prefix(end + 1);
  }
  return {};
}

// Whether `start` is the beginning of a C04 series laid out as `columns`:
// a header that names it ("EOP (IERS) 14 C04"), then a whole line of values.
bool c04_header_names(const C04Columns& columns, std::string_view start) {
  bool named = false;
  while (!start.empty()) {
    const std::size_t end = start.find('\n');
    if (end == std::string_view::npos) return false;  // the line may be cut: no whole line of values
    std::string_view line = start.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    DayValues v;
    std::string what;
    switch (read_c04_line(columns, line, &v, &what)) {
      case LineRead::kValues:
        return named;
      case LineRead::kFault:
        return false;
      case LineRead::kNoValues:
        if (line.find(kC04Title) != std::string_view::npos && line.find(columns.marker) != std::string_view::npos) {
          named = true;
        }
        break;
    }
    start.remove_prefix(end + 1);
  }
  return false;
}

bool starts_as_c04_14(std::string_view start) { return c04_header_names(kC04Of14, start); }
bool starts_as_c04_20(std::string_view start) { return c04_header_names(kC04Of20, start); }
// A finals2000A file's first line: a date and the MJD of that date, with or
// without the five values.
bool starts_as_finals(std::string_view start) {
  DayValues v;
  std::string what;
  return read_finals_line(first_line(start), &v, &what) != LineRead::kFault;
}

// One series: what it is, and how its lines are read. A C04 series has a
// header, which must name the nutation's columns.
struct SeriesReader {
  EarthOrientationSeries series;
  LineRead (*read_line)(std::string_view line, DayValues* v, std::string* what);
  bool has_header;
};

constexpr std::array<SeriesReader, 3> kSeries = {{
    {{"IERS EOP 14 C04", "iers_c04_14", starts_as_c04_14}, read_c04_14_line, true},
    {{"IERS EOP 20 C04", "iers_c04_20", starts_as_c04_20}, read_c04_20_line, true},
    {{"IERS finals2000A", "iers_finals2000a", starts_as_finals}, read_finals_line, false},
}};

const SeriesReader* series_reader_starting(std::string_view start) {
  for (const SeriesReader& reader : kSeries) {
    if (reader.series.starts_as(start)) return &reader;
  }
  return nullptr;
}

// What a C04 header says of the nutation's columns, line by line.
struct NutationLabels {
  bool dx_dy = false;     // a line names dX and dY
  bool dpsi_deps = false;  // a line names dPsi (with dEps, the offsets of the IAU 1980 nutation)
  void note(std::string_view line) {
    if (line.find("dX") != std::string_view::npos && line.find("dY") != std::string_view::npos) dx_dy = true;
    if (line.find("dPsi") != std::string_view::npos || line.find("dpsi") != std::string_view::npos ||
        line.find("DPSI") != std::string_view::npos)
      dpsi_deps = true;
  }
};

// `mjd` as messages write it, to the hundredth of a day the files give.
std::string mjd_text(double mjd) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", mjd);
  return text;
}

// The orbit table's epoch (GPS s since 2000-01-01 12:00:00) of the UTC
// date `mjd`, through `leaps`. Returns false where the table cannot place
// it: before its first step, at or after its expiry. The epochs of the
// series are whole seconds (0h or 12h UTC), so the fraction of the day is
// rounded to the second.
bool epoch_of_mjd(double mjd, const LeapSecondTable& leaps, double* epoch, std::int32_t* tai_utc) {
  const double whole_days = std::floor(mjd);
  const std::int64_t ntp = (static_cast<std::int64_t>(whole_days) - kMjdAt1900) * kSecondsPerDay +
                           std::llround((mjd - whole_days) * static_cast<double>(kSecondsPerDay));
  if (ntp >= leaps.expires_ntp || !tai_minus_utc(leaps, ntp, tai_utc)) return false;
  *epoch = static_cast<double>(ntp - kNtpAt2000 - kOrbitOriginAfter2000 + *tai_utc - kTaiMinusGps);
  return true;
}

// The fault of a file that cannot be read: "Could not read the Earth
// orientation file FILE", and ": WHY" with the decompression's own words
// when there are any (`why`, or those of a fresh reading of the file).
std::string unreadable(const char* path, std::string why = "") {
  if (why.empty()) {
    ArchiveLineReader lines;
    std::string_view line;
    if (lines.open(path) && lines.next(&line) == ArchiveLineReader::Status::kError) why = lines.error();
  }
  return std::string("Could not read the Earth orientation file ") + path + (why.empty() ? "" : ": " + why);
}

}  // namespace

const EarthOrientationSeries* earth_orientation_series_starting(std::string_view start) {
  const SeriesReader* reader = series_reader_starting(start);
  return reader != nullptr ? &reader->series : nullptr;
}

bool read_earth_orientation_file(const char* path, const LeapSecondTable& leaps, EarthOrientationTable* table,
                                 std::string* fault) {
  *table = EarthOrientationTable{};
  table->path = path;
  const std::string in_file = std::string(" of the Earth orientation file ") + path;
  std::string start;
  const ContentStart content = read_content_start(path, kRecognitionBytes, &start);
  if (content == ContentStart::kDirectory) {
    *fault = std::string("The Earth orientation file ") + path + " is a directory";
    return false;
  }
  if (content != ContentStart::kRead) {
    *fault = unreadable(path);
    return false;
  }
  const SeriesReader* reader = series_reader_starting(start);
  if (reader == nullptr) {
    *fault = std::string("Not an Earth orientation file quelmar reads (an IERS EOP 14 or 20 C04 series, or a "
                         "finals2000A file): ") +
             path;
    return false;
  }
  table->series = reader->series.name;
  ArchiveLineReader lines;
  if (!lines.open(path)) {
    *fault = unreadable(path);
    return false;
  }
  NutationLabels labels;
  bool values_begun = false;
  bool values_ended = false;
  double last_mjd = 0.0;
  long long line_number = 0;
  std::string_view line;
  ArchiveLineReader::Status status;
  while ((status = lines.next(&line)) == ArchiveLineReader::Status::kLine) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (values_ended || blank(line)) continue;
    const std::string at = " at line " + std::to_string(line_number) + in_file;
    DayValues v;
    std::string what;
    const LineRead read = reader->read_line(line, &v, &what);
    if (read == LineRead::kFault) {
      *fault = what + at;
      return false;
    }
    if (read == LineRead::kNoValues) {
      // A finals2000A day without all five values: before the first
      // complete day it is skipped, after one it ends the values.
      if (!reader->has_header) {
        values_ended = values_begun;
      } else if (values_begun) {
        *fault = "Not a line of values" + at;
        return false;
      } else {
        labels.note(line);
      }
      continue;
    }
    if (!values_begun && reader->has_header) {
      if (labels.dpsi_deps) {
        *fault = "The series gives the nutation's dPsi, dEps (IAU 1980) where quelmar reads dX, dY (IAU "
                 "2006/2000A)" + at;
        return false;
      }
      if (!labels.dx_dy) {
        *fault = "The header names no columns dX and dY before the first values" + at;
        return false;
      }
    }
    if (values_begun && (!(v.mjd > last_mjd) || v.mjd - last_mjd > kMaxStepDays)) {
      *fault = "The MJD " + mjd_text(v.mjd) + " does not follow the one before, " + mjd_text(last_mjd) +
               ", by at most one day" + at;
      return false;
    }
    values_begun = true;
    last_mjd = v.mjd;
    double epoch = 0.0;
    std::int32_t tai_utc = 0;
    if (!epoch_of_mjd(v.mjd, leaps, &epoch, &tai_utc)) continue;
    // UT1 - TAI has no step where UTC has a leap second; the sum is made
    // once, as the value's own rounding in the file is coarser.
    table->append(epoch, v.ut1_minus_utc - static_cast<double>(tai_utc), v.xp, v.yp, v.dx, v.dy);
  }
  if (status == ArchiveLineReader::Status::kError) {
    *fault = unreadable(path, lines.error());
    return false;
  }
  if (table->size() < kEarthOrientationPoints) {
    *fault = "The Earth orientation file " + std::string(path) + " holds " + std::to_string(table->size()) +
             " days of values within the leap-second table (" + leaps.source + "): at least " +
             std::to_string(kEarthOrientationPoints) + " are needed";
    return false;
  }
  return true;
}
