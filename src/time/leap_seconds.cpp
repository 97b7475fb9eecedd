#include "time/leap_seconds.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

#include "time/ntp_date.hpp"

namespace {

// The IERS list (as Debian's tzdata 2024 ships it): the steps of TAI - UTC and
// the list's expiry, 2027-06-28 00:00:00 UTC.
constexpr LeapSecondTable::Step kBuiltinSteps[] = {
    {2272060800, 10},  // 1 Jan 1972
    {2287785600, 11},  // 1 Jul 1972
    {2303683200, 12},  // 1 Jan 1973
    {2335219200, 13},  // 1 Jan 1974
    {2366755200, 14},  // 1 Jan 1975
    {2398291200, 15},  // 1 Jan 1976
    {2429913600, 16},  // 1 Jan 1977
    {2461449600, 17},  // 1 Jan 1978
    {2492985600, 18},  // 1 Jan 1979
    {2524521600, 19},  // 1 Jan 1980
    {2571782400, 20},  // 1 Jul 1981
    {2603318400, 21},  // 1 Jul 1982
    {2634854400, 22},  // 1 Jul 1983
    {2698012800, 23},  // 1 Jul 1985
    {2776982400, 24},  // 1 Jan 1988
    {2840140800, 25},  // 1 Jan 1990
    {2871676800, 26},  // 1 Jan 1991
    {2918937600, 27},  // 1 Jul 1992
    {2950473600, 28},  // 1 Jul 1993
    {2982009600, 29},  // 1 Jul 1994
    {3029443200, 30},  // 1 Jan 1996
    {3076704000, 31},  // 1 Jul 1997
    {3124137600, 32},  // 1 Jan 1999
    {3345062400, 33},  // 1 Jan 2006
    {3439756800, 34},  // 1 Jan 2009
    {3550089600, 35},  // 1 Jul 2012
    {3644697600, 36},  // 1 Jul 2015
    {3692217600, 37},  // 1 Jan 2017
};
constexpr std::int64_t kBuiltinExpiresNtp = 4023129600;  // 28 Jun 2027

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view skip_blanks(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  return s;
}

// A base-10 integer at the start of `*s`, which is advanced past it.
template <typename T>
bool take_integer(std::string_view* s, T* out) {
  *s = skip_blanks(*s);
  const std::from_chars_result r = std::from_chars(s->data(), s->data() + s->size(), *out);
  if (r.ec != std::errc{}) return false;
  s->remove_prefix(static_cast<std::size_t>(r.ptr - s->data()));
  return true;
}

}  // namespace

bool parse_leap_seconds_list(std::string_view text, std::string_view source, LeapSecondTable* table) {
  table->steps.clear();
  table->expires_ntp = 0;
  table->source = source;
  bool have_expiry = false;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (line.starts_with("#@")) {
      line.remove_prefix(2);
      if (!take_integer(&line, &table->expires_ntp) || !skip_blanks(line).empty()) return false;
      have_expiry = true;
      continue;
    }
    if (line.starts_with("#") || skip_blanks(line).empty()) continue;
    LeapSecondTable::Step step;
    if (!take_integer(&line, &step.ntp) || !take_integer(&line, &step.tai_minus_utc)) return false;
    line = skip_blanks(line);
    if (!line.empty() && line.front() != '#') return false;
    if (!table->steps.empty() && step.ntp <= table->steps.back().ntp) return false;
    table->steps.push_back(step);
  }
  return have_expiry && !table->steps.empty();
}

const LeapSecondTable& builtin_leap_seconds() {
  static const LeapSecondTable table{
      std::vector<LeapSecondTable::Step>(std::begin(kBuiltinSteps), std::end(kBuiltinSteps)), kBuiltinExpiresNtp,
      "the built-in table"};
  return table;
}

const LeapSecondTable& current_leap_seconds() {
  static const LeapSecondTable table = [] {
    std::ifstream in(kSystemLeapSecondsList, std::ios::binary);
    if (in) {
      std::ostringstream text;
      text << in.rdbuf();
      LeapSecondTable system;
      if (in.good() && parse_leap_seconds_list(text.str(), kSystemLeapSecondsList, &system) &&
          system.expires_ntp >= builtin_leap_seconds().expires_ntp)
        return system;
    }
    return builtin_leap_seconds();
  }();
  return table;
}

bool tai_minus_utc(const LeapSecondTable& table, std::int64_t ntp, std::int32_t* offset) {
  // The first step after `ntp`; the one before it applies.
  const auto after = std::upper_bound(table.steps.begin(), table.steps.end(), ntp,
                                      [](std::int64_t t, const LeapSecondTable::Step& s) { return t < s.ntp; });
  if (after == table.steps.begin()) return false;
  *offset = std::prev(after)->tai_minus_utc;
  return true;
}

bool leap_second_inserted_before(const LeapSecondTable& table, std::int64_t ntp) {
  for (std::size_t i = 1; i < table.steps.size(); ++i) {
    if (table.steps[i].ntp == ntp) return table.steps[i].tai_minus_utc == table.steps[i - 1].tai_minus_utc + 1;
  }
  return false;
}

std::string leap_table_range_fault(const LeapSecondTable& table, bool before) {
  if (before) return "UTC epoch before 1972-01-01, where the leap-second table (" + table.source + ") begins";
  return "UTC epoch at or after " + ntp_date(table.expires_ntp) + ", when the leap-second table (" + table.source +
         ") expires: TAI - UTC is not known there (a newer tzdata package has a newer table)";
}
