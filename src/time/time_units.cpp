#include "time/time_units.hpp"

#include <udunits2.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>

namespace {

// The units database, read once for the process (null when it cannot be
// read) and kept until the process ends. ut_read_xml(nullptr) finds it at
// the path of the environment variable UDUNITS2_XML_PATH, or else where the
// library was built to look (in Debian /usr/share/xml/udunits/udunits2.xml,
// package libudunits2-data). The library's own messages go nowhere: every
// outcome is reported by the caller.
ut_system* units_system() {
  static ut_system* const system = [] {
    ut_set_error_message_handler(ut_ignore);
    return ut_read_xml(nullptr);
  }();
  return system;
}

struct UnitFree {
  void operator()(ut_unit* unit) const { ut_free(unit); }
};
struct ConverterFree {
  void operator()(cv_converter* converter) const { cv_free(converter); }
};
using Unit = std::unique_ptr<ut_unit, UnitFree>;

bool near(double a, double b) { return std::fabs(a - b) <= kTimeUnitsTolerance; }

// Spellings of kTaiUnits taken as they are, without the units database,
// whose reading costs some 6 ms of processor time per run: the canonical one,
// and the one the products (and the -diffs file) carry. The database reads
// both as kTaiUnits too.
constexpr std::string_view kTaiSpellings[] = {kTaiUnits, "seconds since 2000-01-01 00:00:00.0"};

// `text` without the blanks around it, as ut_trim removes them.
std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

TimeUnits classify_time_units(const char* units) {
  const std::string_view text = trimmed(units);
  for (const std::string_view spelling : kTaiSpellings) {
    if (text == spelling) return TimeUnits::kTaiSeconds;
  }
  ut_system* const system = units_system();
  if (system == nullptr) return TimeUnits::kNoDatabase;
  // ut_parse takes no blanks around the units; ut_trim removes them in place.
  std::string bare(units);
  ut_trim(bare.data(), UT_UTF8);
  const Unit found(ut_parse(system, bare.c_str(), UT_UTF8));
  const Unit expected(ut_parse(system, kTaiUnits, UT_UTF8));
  if (!found || !expected || ut_are_convertible(found.get(), expected.get()) == 0) return TimeUnits::kOther;
  const std::unique_ptr<cv_converter, ConverterFree> converter(ut_get_converter(found.get(), expected.get()));
  if (!converter) return TimeUnits::kOther;
  // Equal units map 0 to 0 (the same origin) and 1 to 1 (the same unit).
  const bool same = near(cv_convert_double(converter.get(), 0.0), 0.0) &&
                    near(cv_convert_double(converter.get(), 1.0), 1.0);
  return same ? TimeUnits::kTaiSeconds : TimeUnits::kOther;
}
