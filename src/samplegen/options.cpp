#include "options.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "gps_time.hpp"
#include "sample_layouts.hpp"
#include "io/process_exit.hpp"

namespace samplegen {
namespace {

// Defaults that need parsing or derive from other options.
constexpr const char* kDefaultDate = "2024-03-01";
constexpr std::int32_t kDefaultOrbitDuration = 86400;  // s: one day
constexpr double kDefaultRate = 1.0;                   // Hz
constexpr std::uint64_t kDefaultSeed = 1;
// Farthest that the epochs of --outside may lie beyond the orbit, s (a day).
constexpr double kMaxOutsideReach = 86400.0;
// Width of the option column of the help text, characters.
constexpr int kHelpColumn = 24;

// Ends the process after a message about the command line.
[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "quelmar-samplegen: %s\nTry 'quelmar-samplegen --help'.\n", message.c_str());
  exit_process(kExitFailure);
}

// The whole of `text` as a number of type T (finite for doubles); false otherwise.
template <class T>
bool parse_number(std::string_view text, T& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc{} || ptr != end) return false;
  if constexpr (std::is_floating_point_v<T>) return std::isfinite(value);
  return true;
}

// One option: its name, what its value is (null: it takes none), help,
// and how it is stored (given "" for an option without a value); for an
// option that takes one of a few words, those words, as "a, b", for the
// message about a bad value (null: any value of its kind).
struct OptionEntry {
  const char* name;
  const char* value;
  const char* help;
  std::function<bool(std::string_view, Options&)> store;  // false when the value is malformed
  std::string (*choices)() = nullptr;
};
// The names of the layouts for which `keep` holds, as "a, b".
template <class Predicate>
std::string layout_names(Predicate keep) {
  std::string names;
  for (const SampleLayout& layout : sample_layouts()) {
    if (!keep(layout)) continue;
    if (!names.empty()) names += ", ";
    names += layout.name;
  }
  return names;
}

// The words that --layout takes.
std::string every_layout() {
  return layout_names([](const SampleLayout&) { return true; });
}

// The words that --no-leap-second takes.
std::string every_leap_second_spelling() {
  std::string names;
  for (const LeapSecondSpelling& spelling : leap_second_spellings()) {
    if (!names.empty()) names += ", ";
    names += spelling.name;
  }
  return names;
}

// Sets the member `field` of the conventions, for an option without a value.
std::function<bool(std::string_view, Options&)> flag(bool ProductConventions::*field, bool value) {
  return [field, value](std::string_view, Options& o) {
    o.conventions.*field = value;
    return true;
  };
}

// Stores a number in the member `field`.
template <class T>
std::function<bool(std::string_view, Options&)> number(T Options::*field) {
  return [field](std::string_view text, Options& o) { return parse_number(text, o.*field); };
}

// Stores a number in the member `field` of the second orbit's errors.
std::function<bool(std::string_view, Options&)> second_number(double SecondOrbitErrors::*field) {
  return [field](std::string_view text, Options& o) { return parse_number(text, o.second.*field); };
}

// "X,Y,Z", three numbers, into `xyz`; false when malformed.
bool parse_triple(std::string_view text, std::array<double, 3>& xyz) {
  for (std::size_t c = 0; c < 3; ++c) {
    const std::size_t comma = c < 2 ? text.find(',') : text.size();
    if (comma == std::string_view::npos || !parse_number(text.substr(0, comma), xyz[c])) return false;
    text.remove_prefix(c < 2 ? comma + 1 : comma);
  }
  return true;
}

// The file given for `format`, a row of orbit_formats(); empty when none.
const std::string& path_of(const Options& o, const OrbitFormat& format) {
  return o.real_orbit_paths[static_cast<std::size_t>(&format - orbit_formats().data())];
}

// The option of `format` in the generator: its own with a second dash ("--sp3").
std::string option_of(const OrbitFormat& format) { return std::string("-") + format.option; }

// The options of the real orbit formats for which `keep` holds, as "--sp3 or --eof".
template <class Predicate>
std::string real_orbit_options(Predicate keep) {
  std::vector<std::string> options;
  for (const OrbitFormat& format : real_orbit_formats()) {
    if (keep(format)) options.push_back(option_of(format));
  }
  return listed(options, " or ");
}
std::string real_orbit_options() {
  return real_orbit_options([](const OrbitFormat&) { return true; });
}

// How the file of the real orbit format whose json_name is `json_name` is stored.
std::function<bool(std::string_view, Options&)> real_orbit(const char* json_name) {
  const std::size_t row = static_cast<std::size_t>(orbit_format_of_json_name(json_name) - orbit_formats().data());
  return [row](std::string_view text, Options& o) {
    o.real_orbit_paths[row] = text;
    return !text.empty();
  };
}

const OptionEntry kOptions[] = {
    {"--orbit", "PATH",
     "pos_vek orbit file to write (default orbit.pos; along\n"
     "--sp3, --eof, --doris or --cpf, written only when given)",
     [](std::string_view text, Options& o) {
       o.orbit_path = text;
       o.orbit_given = true;
       return !text.empty();
     }},
    {"--product", "PATH", "netCDF-4 product file to write (default product.nc)",
     [](std::string_view text, Options& o) { o.product_path = text; return !text.empty(); }},
    {"--date", "YYYY-MM-DD",
     "day whose 00:00:00 GPS time is the first orbit epoch,\n"
     "2000-01-02 to 2067-12-31 (default 2024-03-01)",
     [](std::string_view text, Options& o) {
       const auto start = gps_seconds_at_midnight(text);
       if (start) o.orbit_start = *start;
       return start.has_value();
     }},
    {"--orbit-duration", "S",
     "orbit span, a multiple of 10, sampled every 10 s\n"
     "with both ends (default 86400: 8641 records)",
     number(&Options::orbit_duration)},
    {"--gap-start", "S", "leave out the orbit records from S on ...", number(&Options::gap_start)},
    {"--gap-duration", "S",
     "... for S seconds; the gap lies inside the orbit span\n"
     "(default 0: no gap)",
     number(&Options::gap_duration)},
    {"--rate", "HZ", "product epochs per second, above 0 and at most 20\n(default 1)", number(&Options::rate)},
    {"--product-start", "S",
     "first product epoch (default 0; along a real orbit\n"
     "the first whose position, with --late-us, lies\n"
     "inside it)",
     number(&Options::product_start)},
    {"--product-duration", "S",
     "product span: epochs start + i/rate below start + S,\n"
     "inside the orbit span (default: up to its end; along\n"
     "a real orbit up to its last record, with it, at most\n"
     "3600 s at a --rate, and without the last epochs whose\n"
     "position, with --late-us, lies outside it)",
     number(&Options::product_duration)},
    {"--outside", "N",
     "add N product epochs before the first orbit epoch\n"
     "and N after the last, at the product rate (default 0)",
     number(&Options::outside)},
    {"--bias", "M",
     "radial bias added to the product altitude, metres:\n"
     "quelmar's orbit minus product comes out as -M\n"
     "(default 0; not with --radial-bias-mm)",
     number(&Options::bias)},
    {"--radial-bias-mm", "MM",
     "radial bias of the orbit over the product, mm: the product\n"
     "altitude is MM mm lower, and quelmar's radial bias\n"
     "comes out as +MM (default 0; not with --bias)",
     number(&Options::radial_bias_mm)},
    {"--late-us", "US",
     "the product's time tags are late by US microseconds: each\n"
     "position is the trajectory's US earlier (default 0)",
     number(&Options::late_us)},
    {"--seed", "N",
     "seed of the ssha noise and of its missing values, and of\n"
     "the second orbit's noise (default 1)",
     number(&Options::seed)},
    {"--second-orbit", "PATH",
     "also write a second pos_vek orbit of the same trajectory\n"
     "at the same epochs, with the errors of the --second-*\n"
     "options below (synthetic orbit only)",
     [](std::string_view text, Options& o) {
       o.second_orbit_path = text;
       return !text.empty();
     }},
    {"--second-translation-mm", "X,Y,Z",
     "the second orbit moved by X, Y, Z mm along the Earth-fixed\n"
     "axes (default 0,0,0)",
     [](std::string_view text, Options& o) { return parse_triple(text, o.second.translation_mm); }},
    {"--second-radial-bias-mm", "MM", "the second orbit MM mm higher (default 0)",
     second_number(&SecondOrbitErrors::radial_bias_mm)},
    {"--second-once-per-rev-mm", "MM",
     "a radial error of MM mm cos(u - P) once per revolution,\n"
     "u the argument of latitude (default 0) ...",
     second_number(&SecondOrbitErrors::once_per_rev_mm)},
    {"--second-once-per-rev-phase-deg", "P", "... with the phase P degrees (default 0)",
     second_number(&SecondOrbitErrors::once_per_rev_phase_deg)},
    {"--second-ahead-us", "US",
     "the second orbit's position at each epoch is the\n"
     "trajectory's US microseconds later (default 0)",
     second_number(&SecondOrbitErrors::ahead_us)},
    {"--second-scale-ppb", "PPB",
     "the second orbit's positions scaled by 1 + PPB * 1e-9\n"
     "(default 0)",
     second_number(&SecondOrbitErrors::scale_ppb)},
    {"--second-noise-mm", "MM",
     "a random error of MM mm standard deviation in each of the\n"
     "radial, along-track and cross-track directions (default 0) ...",
     second_number(&SecondOrbitErrors::noise_mm)},
    {"--second-noise-seconds", "S",
     "... correlated over S seconds, exp(-step / S) from record\n"
     "to record (default 0: independent)",
     second_number(&SecondOrbitErrors::noise_seconds)},
    {"--layout", "NAME",
     "the product layout: grouped, sentinel3, jason (netCDF-3) or\n"
     "cryosat (20 Hz only: with --rate 20), as quelmar names them;\n"
     "above 1 Hz the epochs are the layout's 20 Hz ones (default:\n"
     "grouped, every rate in data_01)",
     [](std::string_view text, Options& o) {
       o.layout = text;
       return find_sample_layout(o.layout) != nullptr;
     },
     every_layout},
    {"--tai-utc-sign", "SIGN",
     "jason: tai_utc_difference is TAI - UTC (positive, the\n"
     "default: 37) or has the sign of UTC - TAI (negative: -37)",
     [](std::string_view text, Options& o) {
       o.conventions.tai_utc_negative = text == "negative";
       return text == "positive" || text == "negative";
     },
     [] { return std::string("positive, negative"); }},
    {"--no-leap-second", "FORM",
     "jason: leap_second when no leap second falls in the file:\n"
     "space 0000-00-00 00:00:00 (the default),\n"
     "T 0000-00-00T00:00:00, underscore 0000-00-00_00:00:00 or\n"
     "fraction 0000-00-00T00:00:00.000000",
     [](std::string_view text, Options& o) {
       const LeapSecondSpelling* spelling = find_leap_second_spelling(std::string(text));
       if (spelling != nullptr) o.conventions.no_leap_second = spelling->text;
       return spelling != nullptr;
     },
     every_leap_second_spelling},
    {"--no-ellipsoid", nullptr, "no ellipsoid attributes (the positions stay on WGS 84)",
     flag(&ProductConventions::ellipsoid, false)},
    {"--no-ssha", nullptr, "no ssha variable", flag(&ProductConventions::ssha, false)},
    {"--nul-padded-text", nullptr,
     "every text attribute followed by a NUL and garbage bytes,\n"
     "NC_CHAR of the padded length",
     flag(&ProductConventions::nul_padded_text, true)},
    {"--string-attributes", nullptr,
     "the variables' text attributes as NC_STRING (netCDF-4\n"
     "layouts; the global ones stay NC_CHAR)",
     flag(&ProductConventions::string_attributes, true)},
    {"--mission-attribute", "NAME",
     "the global attribute naming the mission (Sample, or\n"
     "Cryosat) called NAME (default: the layout's, mission_name\n"
     "or mission; the grouped layout has none)",
     [](std::string_view text, Options& o) {
       o.conventions.mission_attribute = text;
       return !text.empty();
     }},
    {"--sp3", "FILE",
     "write the product along this SP3 orbit (plain or compressed)\n"
     "instead of the synthetic one: positions interpolated as\n"
     "quelmar interpolates them; times S count from its first record",
     real_orbit("sp3")},
    {"--sat", "ID", "the satellite of the SP3 file (L27), or the object of the OEM\n(OBJECT_NAME or OBJECT_ID); default: its only one",
     [](std::string_view text, Options& o) { o.satellite = text; return !text.empty(); }},
    {"--eof", "FILE", "the same along this EOF orbit (XML, compressed or zipped)", real_orbit("eof")},
    {"--doris", "FILE", "the same along this DORIS orbit (PDS header; Envisat or CNES)", real_orbit("doris")},
    {"--doris-time", "SCALE", "the time scale (utc or tai) of a --doris CNES bulletin",
     [](std::string_view text, Options& o) { o.doris_time = text; return !text.empty(); }},
    {"--oem", "FILE", "the same along this CCSDS OEM (KVN or XML, Earth-fixed)", real_orbit("oem")},
    {"--cpf", "FILE", "the same along this ILRS CPF prediction (compressed or zipped)", real_orbit("cpf")},
    {"--at-records", "S",
     "along a real orbit: product epochs at the orbit's records\n"
     "in the product span, each moved by S (0: the records)",
     [](std::string_view text, Options& o) {
       o.at_records = true;
       return parse_number(text, o.record_offset);
     }},
    {"--record-step", "N", "with --at-records: every N-th of these records (default 1)",
     number(&Options::record_step)},
    {"--longitudes", "RANGE",
     "product longitudes in 0..360 ([0, 360), the default)\n"
     "or -180..180 ([-180, 180); cryosat: the only range)",
     [](std::string_view text, Options& o) {
       o.signed_longitudes = text == "-180..180";
       return text == "0..360" || o.signed_longitudes;
     },
     [] { return std::string("0..360, -180..180"); }},
};

void print_help() {
  std::fputs(
      "Usage: quelmar-samplegen [options]\n"
      "\n"
      "Writes sample input for quelmar: a low Earth orbit (about 1300 km high, 66 degrees\n"
      "inclination, near circular) integrated numerically with the Earth's J2 term, as a\n"
      "pos_vek file sampled every 10 s in the Earth-fixed frame; and a netCDF-4 altimetry\n"
      "product whose WGS 84 latitude, longitude and altitude come from the same trajectory\n"
      "at the product epochs, with a synthetic ssha and a few missing ssha values.\n"
      "The same options always give the same files.\n"
      "With --sp3, --eof, --doris or --cpf the product follows that real orbit instead, at\n"
      "the same product epochs (or at its records), and no orbit file is written unless\n"
      "--orbit is given; the faults (--gap-*, --bias, --radial-bias-mm, --late-us) apply alike.\n"
      "\n"
      "Options (times S in seconds after the first orbit epoch):\n",
      stdout);
  for (const OptionEntry& entry : kOptions) {
    const std::string usage = std::string(entry.name) + (entry.value != nullptr ? std::string(" ") + entry.value : "");
    // Continuation lines of the help start under its first line.
    std::string_view help = entry.help;
    for (std::string_view first = usage; !help.empty(); first = {}) {
      const std::string_view line = help.substr(0, help.find('\n'));
      help.remove_prefix(std::min(help.size(), line.size() + 1));
      std::printf("  %-*.*s  %.*s\n", kHelpColumn, static_cast<int>(first.size()), first.data(),
                  static_cast<int>(line.size()), line.data());
    }
  }
  std::printf("  %-*s  %s\n", kHelpColumn, "-h, --help", "this text");
}

// Checks the options against each other; ends the process on a conflict.
void check(Options& o) {
  if (o.orbit_duration < 0 || o.orbit_duration % kOrbitStep != 0) {
    fail("--orbit-duration must be a multiple of 10 s, at least 0");
  }
  if (std::int64_t{o.orbit_start} + o.orbit_duration > std::numeric_limits<std::int32_t>::max()) {
    fail("the orbit must end before 2068-01-19");
  }
  if (o.gap_duration < 0.0 ||
      (o.gap_duration > 0.0 && !(o.gap_start > 0.0 && o.gap_start + o.gap_duration < o.orbit_duration))) {
    fail("the orbit gap must lie inside the orbit span, keeping its first and last records");
  }
  if (!(o.rate > 0.0 && o.rate <= kMaxRate)) fail("--rate must be above 0 and at most 20");
  if (std::isnan(o.product_duration)) o.product_duration = o.orbit_duration - o.product_start;
  if (!(o.product_start >= 0.0 && o.product_duration > 0.0 &&
        o.product_start + o.product_duration <= o.orbit_duration)) {
    fail("the product span must lie inside the orbit span and hold at least one epoch");
  }
  if (!(o.outside >= 0 && o.outside / o.rate <= kMaxOutsideReach)) {
    fail("--outside must be at least 0 and reach at most a day beyond the orbit at the product rate");
  }
}

// Whether the option `name` is among `given` (option names, as in kOptions).
bool was_given(const std::vector<std::string_view>& given, std::string_view name) {
  return std::find(given.begin(), given.end(), name) != given.end();
}

// Checks the options that choose between the synthetic and a real orbit
// against those given (`given`: the option names, as in kOptions); ends the
// process on a conflict.
void check_orbit_choice(const Options& o, const std::vector<std::string_view>& given) {
  std::string given_formats;
  for (const OrbitFormat& f : real_orbit_formats()) {
    if (path_of(o, f).empty()) continue;
    if (!given_formats.empty()) fail("give the orbit with " + given_formats + " or with " + option_of(f) + ", not both");
    given_formats = option_of(f);
  }
  const OrbitFormat* format = o.real_orbit_format();
  if (!o.doris_time.empty() && (format == nullptr || format != orbit_format_of_json_name("doris"))) {
    fail("--doris-time gives the time scale of a --doris orbit");
  }
  if (!o.satellite.empty() && (format == nullptr || !format->several_satellites)) {
    fail("--sat chooses the satellite of an " +
         real_orbit_options([](const OrbitFormat& f) { return f.several_satellites; }) + " orbit");
  }
  const bool second_error = std::any_of(given.begin(), given.end(), [](std::string_view name) {
    return name.starts_with("--second-") && name != "--second-orbit";
  });
  if (second_error && o.second_orbit_path.empty()) fail("the --second-* errors apply only with --second-orbit");
  if (o.second.noise_mm < 0.0 || o.second.noise_seconds < 0.0) {
    fail("--second-noise-mm and --second-noise-seconds must be at least 0");
  }
  if (!o.along_real_orbit()) {
    for (const char* name : {"--at-records", "--record-step"}) {
      if (was_given(given, name)) fail(std::string(name) + " applies only along a real orbit (" + real_orbit_options() + ")");
    }
    return;
  }
  // These shape the synthetic orbit; a real one has its own span and records.
  for (const char* name : {"--date", "--orbit-duration", "--outside", "--second-orbit"}) {
    if (was_given(given, name)) {
      fail(std::string(name) + " applies only to the synthetic orbit, not along " + real_orbit_options());
    }
  }
  if (o.at_records && was_given(given, "--rate")) fail("give the product epochs with --rate or with --at-records, not both");
  if (!o.at_records && was_given(given, "--record-step")) fail("--record-step applies only with --at-records");
  if (!(o.rate > 0.0 && o.rate <= kMaxRate)) fail("--rate must be above 0 and at most 20");
  if (o.record_step < 1) fail("--record-step must be at least 1");
  if (o.gap_duration != 0.0 && !o.orbit_given) {
    fail("along " + real_orbit_options() + " the gap is left out of the orbit written with --orbit: give --orbit");
  }
}

// Checks the options against the demands of the layout of `o` (`given`:
// the option names, as in kOptions); ends the process on a conflict. Sets
// o.signed_longitudes where the layout stores no other longitudes.
void check_layout(Options& o, const std::vector<std::string_view>& given) {
  const SampleLayout& layout = *find_sample_layout(o.layout.empty() ? "grouped" : o.layout);
  const std::string name = layout.name;
  if (layout.twenty_hz_only && !o.at_records && o.rate != kMaxRate) {
    fail("--layout " + name + " holds 20 Hz epochs only: give --rate 20");
  }
  if (layout.signed_longitudes) {
    if (was_given(given, "--longitudes") && !o.signed_longitudes) {
      fail("--layout " + name + " stores longitudes in -180..180 only");
    }
    o.signed_longitudes = true;
  }
  if (!states_tai_utc(layout)) {
    for (const char* option : {"--tai-utc-sign", "--no-leap-second"}) {
      if (was_given(given, option)) {
        fail(std::string(option) + " applies only to the layouts that state TAI - UTC (" +
             layout_names([](const SampleLayout& l) { return states_tai_utc(l); }) + ")");
      }
    }
  }
  if (o.conventions.string_attributes && !layout.netcdf4) {
    fail("--string-attributes applies only to the netCDF-4 layouts (" +
         layout_names([](const SampleLayout& l) { return l.netcdf4; }) + ")");
  }
  if (o.conventions.string_attributes && o.conventions.nul_padded_text) {
    fail("give --string-attributes or --nul-padded-text, not both");
  }
}

}  // namespace

std::span<const OrbitFormat> real_orbit_formats() { return orbit_formats().subspan(1); }

const OrbitFormat* Options::real_orbit_format() const {
  for (const OrbitFormat& format : real_orbit_formats()) {
    if (!path_of(*this, format).empty()) return &format;
  }
  return nullptr;
}

const std::string& Options::real_orbit_path() const {
  static const std::string kNone;
  const OrbitFormat* format = real_orbit_format();
  return format == nullptr ? kNone : path_of(*this, *format);
}

Options parse_options(int argc, char* argv[]) {
  Options o;
  o.orbit_start = *gps_seconds_at_midnight(kDefaultDate);
  o.orbit_duration = kDefaultOrbitDuration;
  o.rate = kDefaultRate;
  o.seed = kDefaultSeed;
  // Not given yet: a given value is always finite.
  o.product_duration = std::numeric_limits<double>::quiet_NaN();
  std::vector<std::string_view> given;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "-h" || word == "--help") {
      print_help();
      exit_process(kExitSuccess);
    }
    const OptionEntry* entry = nullptr;
    for (const OptionEntry& candidate : kOptions) {
      if (word == candidate.name) entry = &candidate;
    }
    if (entry == nullptr) fail("unknown option " + std::string(word));
    if (entry->value != nullptr && i + 1 >= argc) fail("missing value after " + std::string(word));
    const std::string_view value = entry->value != nullptr ? argv[++i] : "";
    if (!entry->store(value, o)) {
      const std::string choices = entry->choices != nullptr ? " (one of " + entry->choices() + ")" : "";
      fail("bad value '" + std::string(value) + "' for " + std::string(word) + choices);
    }
    given.push_back(entry->name);
  }
  o.product_start_given = was_given(given, "--product-start");
  // Of opposite signs, the two would be easily mistaken for each other's additions.
  if (was_given(given, "--bias") && was_given(given, "--radial-bias-mm")) {
    fail("give the radial bias with --bias (m, added to the product altitude) or with --radial-bias-mm (mm, "
         "taken from it), not both");
  }
  check_orbit_choice(o, given);
  check_layout(o, given);
  if (!o.along_real_orbit()) check(o);
  return o;
}

}  // namespace samplegen
