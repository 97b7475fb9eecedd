#include "quelmar/command_line.hpp"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "quelmar/nearest_word.hpp"
#include "version.hpp"

namespace {

using Request = CommandLine::Request;

// One option of the command line: the scan and both help texts read it from
// here. A value option stores the word after it; a request option (one
// without a value, or "--batch" with one) ends the scan with its request.
struct Option {
  std::array<const char*, 3> words;  // its spellings, the first ones; unused places are null
  const char* value_name;            // the value's placeholder in the help texts ("--describe": its files)
  const char* CommandLine::*value;   // where a value option's value goes
  int orbit_format;                  // an orbit option's place in orbit_formats() (its value to CommandLine::orbit); -1: none
  bool value_is_also_a_word;         // examined as a word of its own too (only "-posvek"'s is, as always)
  Request request;                   // what a request option asks for
  bool listed_after_usage;           // the usage text of -h does not describe it: listed after that text
  const char* help;                  // what it does, one line
  bool CommandLine::*flag = nullptr; // a flag option's (one without a value) place, set when it is given
};

// The options of the command line around its orbit options: those before
// every orbit option but the first, and those after them all.
constexpr Option kLeadingOptions[] = {
    {{"-netcdf"}, "FILE", &CommandLine::netcdf, -1, false, Request::kRun, false,
     "the altimetry product (netCDF-4, or netCDF-3 for the jason layout) or its folder (required)"},
    {{"-summary"}, "FILE", &CommandLine::summary, -1, false, Request::kRun, true,
     "also write a JSON summary of the run to FILE"},
};
constexpr Option kTrailingOptions[] = {
    {{"-sat"}, "ID", &CommandLine::sat, -1, false, Request::kRun, true,
     "the satellite to take from an SP3 file, or the object from an OEM, of several"},
    {{"-doris-time"}, "SCALE", &CommandLine::doris_time, -1, false, Request::kRun, true,
     "the time scale (utc or tai) of a -doris CNES orbit bulletin's epochs, which the file does not state"},
    {{"-eop"}, "FILE", &CommandLine::eop, -1, false, Request::kRun, true,
     "the Earth's orientation (IERS EOP 14 or 20 C04, or finals2000A), for an orbit in an inertial frame"},
    {{"-diffs"}, "FILE", &CommandLine::diffs, -1, false, Request::kRun, true,
     "also write the per-epoch differences and bias estimates to FILE (CF netCDF-4)"},
    {{"-threads"}, "N", &CommandLine::threads, -1, false, Request::kRun, true,
     "worker threads (default: the CPUs available to the process)"},
    {{"-layout"}, "NAME", &CommandLine::layout, -1, false, Request::kRun, true,
     "read the product as this layout (sentinel3, cryosat, jason, grouped) instead of the one its content shows"},
    {{"-rate"}, "HZ", &CommandLine::rate, -1, false, Request::kRun, true,
     "compare the product's 1 Hz (default) or 20 Hz positions"},
    {{"-ellipsoid"}, "NAME", &CommandLine::ellipsoid, -1, false, Request::kRun, true,
     "the product's reference ellipsoid, instead of the one it states: wgs84, grs80, topex, or A,INVF "
     "(semi-major axis in m, inverse flattening)"},
    {{"-any-satellite"}, nullptr, nullptr, -1, false, Request::kRun, true,
     "compare even when the product and the orbit name different satellites",
     &CommandLine::any_satellite},
    {{"-h", "-H", "-help"}, nullptr, nullptr, -1, false, Request::kUsage, false,
     "print the usage text and the options it does not describe"},
    {{"--help"}, nullptr, nullptr, -1, false, Request::kHelp, false, "print this help"},
    {{"--version"}, nullptr, nullptr, -1, false, Request::kVersion, false, "print \"quelmar VERSION\""},
    {{"--describe"}, "FILE...", nullptr, -1, false, Request::kDescribe, true,
     "describe each FILE (product, product folder or orbit) as one line of JSON"},
    {{"--batch"}, "LIST", &CommandLine::batch, -1, false, Request::kBatch, true,
     "run each line of LIST (- for standard input) as a run of its own, in this process"},
    {{"--formats"}, nullptr, nullptr, -1, false, Request::kFormats, true,
     "list the orbit formats quelmar reads, one line of JSON each"},
};

// The options only a comparison of sources (--compare) knows; its other
// options are those of kOptions. Not among kOptions: a check's scan warns of
// them as unknown words, as it always did.
constexpr Option kCompareOptions[] = {
    {{"--compare"}, "SOURCE...", nullptr, -1, false, Request::kCompare, true,
     "compare the positions of the SOURCEs (orbit files or products) with those of the first"},
    {{"-step"}, "S", &CommandLine::step, -1, false, Request::kRun, true,
     "--compare at every S seconds (whole multiples of S in TAI) instead of the reference's epochs"},
    {{"-frame"}, "NAME", &CommandLine::frame, -1, false, Request::kRun, true,
     "--compare in the frame of earth-fixed (default) or inertial velocity"},
    {{"-helmert"}, "N", &CommandLine::helmert, -1, false, Request::kRun, true,
     "--compare: the Helmert transformation's parameters, 3 (default) or 7"},
};

// The orbit formats' options, in table order ("-posvek", "-sp3", ...), from
// the one at `first` on.
std::vector<std::string> orbit_options(std::size_t first = 0) {
  std::vector<std::string> options;
  for (std::size_t i = first; i < orbit_formats().size(); ++i) options.emplace_back(orbit_formats()[i].option);
  return options;
}

// The first orbit option's help line: its format's, and that one orbit
// option is required.
const std::string& first_orbit_help() {
  static const std::string text =
      std::string(orbit_formats()[0].help) + " (one of " + listed(orbit_options(), " and ") + " is required)";
  return text;
}

// The option of the orbit format at `index` of orbit_formats(): the first
// one's is in the usage text, and its value also examined as a word, as
// -posvek's always was.
Option orbit_option(int index) {
  const OrbitFormat& format = orbit_formats()[index];
  return {{format.option}, "FILE", nullptr, index, index == 0, Request::kRun, index != 0,
          index == 0 ? first_orbit_help().c_str() : format.help};
}

// Every option, as the scan matches them against each word and the help
// texts list them: the first orbit option, kLeadingOptions, the other orbit
// options, kTrailingOptions. The order matters to the scan only for the
// first orbit option, whose value may itself be one of the later words.
std::vector<Option> all_options() {
  std::vector<Option> options = {orbit_option(0)};
  options.insert(options.end(), std::begin(kLeadingOptions), std::end(kLeadingOptions));
  for (int i = 1; i < static_cast<int>(kOrbitFormatCount); ++i) options.push_back(orbit_option(i));
  options.insert(options.end(), std::begin(kTrailingOptions), std::end(kTrailingOptions));
  return options;
}

const std::vector<Option> kOptions = all_options();

// Width of the help's paragraph on the satellites the files name, whose
// list of formats the table gives: the width its lines always had.
constexpr std::size_t kSatelliteParagraphWidth = 79;

// `text`, words separated by single blanks, broken into lines of at most
// `width` characters (a longer word alone on its line), each ending in a
// line end.
std::string wrapped(const std::string& text, std::size_t width) {
  std::string out;
  std::size_t line_start = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::size_t line_length = out.size() - line_start;
    if (line_length > 0 && line_length + 1 + (end - at) > width) {
      out += '\n';
      line_start = out.size();
    } else if (line_length > 0) {
      out += ' ';
    }
    out.append(text, at, end - at);
    at = end + 1;
  }
  return out + "\n";
}

// Width of the option column of both help texts, characters.
constexpr int kHelpColumn = 16;

bool spelled(const Option& option, const char* word) {
  for (const char* w : option.words) {
    if (w != nullptr && std::strcmp(word, w) == 0) return true;
  }
  return false;
}

// The word an option is looked up by: `word` itself, or, for a word with
// two dashes that spells no option ("--posvek", "--summary": GNU habit),
// the word with one dash less. "--help" and "--version" keep their own
// meaning, as every spelling of the table does.
const char* option_word(const char* word) {
  if (std::strncmp(word, "--", 2) != 0 || word[2] == '-' || word[2] == '\0') return word;
  for (const Option& option : kOptions) {
    if (spelled(option, word)) return word;
  }
  return word + 1;
}

// The option's spellings, joined by ", ", and its value's placeholder.
std::string label(const Option& option) {
  std::string text;
  for (const char* w : option.words) {
    if (w == nullptr) continue;
    if (!text.empty()) text += ", ";
    text += w;
  }
  if (option.value_name != nullptr) text += std::string(" ") + option.value_name;
  return text;
}

// The warning for the word `word`, which begins with '-' and spells no
// option: with "(did you mean -X?)" when one option's spelling is close.
std::string unknown_option_warning(const char* word) {
  std::vector<const char*> spellings;
  for (const Option& option : kOptions) spellings.insert(spellings.end(), option.words.begin(), option.words.end());
  const char* meant = nearest_word(word, spellings);
  std::string warning = std::string("WARNING: Unknown option ") + word + " ignored";
  if (meant != nullptr) warning += std::string(" (did you mean ") + meant + "?)";
  return warning + "\n";
}

// One help line: `indent`, the label in its column, the help.
void print_option(const char* indent, const Option& option) {
  std::printf("%s%-*s %s\n", indent, kHelpColumn, label(option).c_str(), option.help);
}

}  // namespace

namespace {

// Whether `word` asks for a comparison of sources: "--compare", or
// "-compare" with one dash (as option_word reads other options with two).
bool is_compare_word(const char* word) {
  return spelled(kCompareOptions[0], word) || std::strcmp(word, "-compare") == 0;
}

// The scan of a comparison's line (scan_command_line).
CommandLine scan_compare_line(std::int32_t argc, const char* const argv[]) {
  CommandLine line;
  line.request = Request::kCompare;
  std::vector<Option> options = kOptions;
  options.insert(options.end(), std::begin(kCompareOptions) + 1, std::end(kCompareOptions));
  for (std::int32_t i = 1; i < argc; ++i) {
    const char* word = argv[i];
    if (is_compare_word(word)) continue;
    const Option* found = nullptr;
    for (const Option& option : options) {
      if (spelled(option, option_word(word))) found = &option;
    }
    if (found == nullptr) {
      if (word[0] == '-' && word[1] != '\0') {
        line.warnings.push_back(unknown_option_warning(word));
      } else {
        line.sources.push_back(word);
      }
      continue;
    }
    if (found->request != Request::kRun) {
      CommandLine request;
      request.request = found->request;
      request.warnings = line.warnings;
      if (found->request == Request::kDescribe) request.describe_files.assign(argv + i + 1, argv + argc);
      if (found->value != nullptr && i + 1 < argc) request.*found->value = argv[i + 1];
      return request;
    }
    if (found->flag != nullptr) {
      line.*found->flag = true;
      continue;
    }
    if (i + 1 >= argc) {
      line.warnings.push_back(std::string("WARNING: Option ") + word + " without a value ignored\n");
      break;
    }
    ++i;
    if (found->orbit_format >= 0 || found->value == &CommandLine::netcdf) {
      if (line.misplaced == nullptr) line.misplaced = found->words[0];
      line.sources.push_back(argv[i]);
    } else {
      line.*found->value = argv[i];
    }
  }
  return line;
}

}  // namespace

CommandLine scan_command_line(std::int32_t argc, const char* const argv[]) {
  CommandLine line;
  if (argc < 2) {
    line.request = Request::kUsage;
    return line;
  }
  for (std::int32_t i = 1; i < argc; ++i) {
    if (is_compare_word(argv[i])) return scan_compare_line(argc, argv);
  }
  for (std::int32_t i = 1; i < argc;) {
    for (const Option& option : kOptions) {
      if (option.request != Request::kRun && spelled(option, option_word(argv[i]))) {
        line.request = option.request;
        if (option.request == Request::kDescribe) line.describe_files.assign(argv + i + 1, argv + argc);
        if (option.value != nullptr && i + 1 < argc) line.*option.value = argv[i + 1];
        return line;
      }
    }
    std::int32_t next = i + 1;
    const char* word = argv[i];
    bool known = false;
    for (const Option& option : kOptions) {
      if (option.request != Request::kRun || !spelled(option, option_word(word))) continue;
      known = true;
      if (option.flag != nullptr) {
        line.*option.flag = true;
        continue;
      }
      if (next >= argc) {  // the last word: no value
        line.warnings.push_back(std::string("WARNING: Option ") + word + " without a value ignored\n");
        return line;
      }
      if (option.orbit_format >= 0)
        line.orbit[option.orbit_format] = argv[next];
      else
        line.*option.value = argv[next];
      if (option.value_is_also_a_word) word = argv[next];
      ++next;
    }
    if (!known && argv[i][0] == '-') {
      line.warnings.push_back(unknown_option_warning(argv[i]));
    }
    i = next;
  }
  return line;
}

int thread_count(const char* text) {
  int count = 0;
  const char* const end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, count);
  if (error != std::errc() || stop != end || stop == text || count < 1 || count > kMaxThreads) return 0;
  return count;
}

void usage() {
  std::fputs(
      "\n"
      "Usage: this routine will interpolate a QXL 418Q pos_vek orbit file to epochs specified in an input netCDF file.\n"
      "       The routine returns the geodetic coordinates of the interpolated orbit.\n"
      "       The latitude, longitude and altitude are computed using the Earth's flattening coefficient and semi-major axis\n"
      "       specified in the global attributes of the netCDF file input.\n"
      "       The epochs in pos_vek orbit files are in GPS time since Jan 1, 2000 12:00:00.\n"
      "       The TAI epochs from the altimetry product files is used which are TAI time since Jan 1, 2000 00:00:00.\n"
      "       TAI time - GPS time = 19.0 secondsOptions:\n"
      "   -posvek: name of pos_vek orbit file in uncompressed format (required)\n"
      "   -netcdf:  name of netCDF altimetry file (required)\n"
      "Example:\n"
      "   ./quelmar.e -posvek 2016-05-16.QMR7.leo_ef.pos \\ \n",
      stdout);
  std::fputs("\n", stdout);
  // The text above is the tool's documented usage and stays as it is; what
  // it leaves out follows it.
  std::fputs("More options:\n", stdout);
  for (const Option& option : kOptions) {
    if (option.listed_after_usage) print_option("   ", option);
  }
  for (const Option& option : kCompareOptions) print_option("   ", option);
  const std::vector<std::string> others = orbit_options(1);
  const std::string none = others.size() == 2 ? "neither " + others[0] + " nor " + others[1]
                                               : "none of " + listed(others, " and ");
  std::printf("%s is required only when %s gives the orbit. Each input file may be\n"
              "compressed (gzip, compress, bzip2 or xz) or a zip archive of it. The complete help: quelmar --help\n",
              orbit_formats()[0].option, none.c_str());
}

void help() {
  const char* lead = "Usage:";
  for (const OrbitFormat& format : orbit_formats()) {
    std::printf("%-6s quelmar %s %s -netcdf PRODUCT [-layout NAME] [-rate HZ]\n"
                "               [-ellipsoid NAME] [-summary FILE] [-diffs FILE] [-threads N]\n",
                lead, format.option, format.synopsis_operand);
    lead = "";
  }
  std::fputs(
      "       quelmar --describe FILE...\n"
      "       quelmar --batch LIST\n"
      "       quelmar --compare SOURCE SOURCE [SOURCE...] [-step S] [-frame NAME] [-helmert N]\n"
      "               [-sat ID] [-rate HZ] [-ellipsoid NAME] [-summary FILE] [-diffs FILE]\n"
      "       quelmar -h | --help | --version\n"
      "\n"
      "Compares a satellite altimetry product with a precise orbit: interpolates the orbit\n"
      "to every product epoch, converts it to geodetic latitude, longitude and height on the\n"
      "product's ellipsoid, and prints one row per compared epoch with the product's and the\n"
      "orbit's position, their altitude difference and the ssha, preceded by its warnings;\n"
      "then the RMS of the altitude differences in mm. The product's time_tai, when it has\n"
      "units, must be in seconds since 2000-01-01 00:00:00.\n"
      "\n"
      "Every input file may be plain, compressed (gzip, compress, bzip2 or xz, told by its\n"
      "content) or a zip archive of that one file.\n",
      stdout);
  for (const OrbitFormat& format : orbit_formats()) {
    if (format.help_paragraph != nullptr) std::printf("\n%s", format.help_paragraph);
  }
  std::fputs(
      "\n"
      "An orbit given in an inertial frame (EME2000, GCRF) is turned Earth-fixed with the\n"
      "Earth's orientation of -eop FILE: an IERS EOP 14 or 20 C04 series or a finals2000A\n"
      "file (plain or compressed, told by its content), interpolated to each orbit epoch, by\n"
      "the IERS 2010 conventions (IAU 2006/2000A, CIO based). Without -eop such an orbit is\n"
      "refused, and an orbit epoch outside the file's days too.\n",
      stdout);
  std::fputs(
      "\n"
      "Product layouts, found from the file's content in this order (or chosen with -layout):\n"
      "  sentinel3  Sentinel-3 SRAL Level-2 (time_01, lat_01, ...; 20 Hz: *_20_ku), UTC epochs\n"
      "  cryosat    CryoSat-2 Level 1B and Level 2 (time_cor_01; time_20_ku, lat_20_ku, ...),\n"
      "             20 Hz only, TAI epochs, ssha where present, WGS84 unless stated\n"
      "  jason      Jason-1/2, SARAL, HY-2B GDR native, netCDF-3 (time, lat, ...; 20 Hz:\n"
      "             *_20hz (time, meas_ind), no ssha), UTC epochs, ssha where present\n"
      "  grouped    groups data_01 and data_20 with the ssha in ku or ka, TAI epochs\n"
      "             (time_tai); any file without another layout's signature\n"
      "UTC epochs are converted to TAI with the leap-second table, and a product's own\n"
      "tai_utc_difference (of either sign) and leap_second must agree with it. PRODUCT may\n"
      "also be a product folder (*.SEN3, *.SEN6): its standard_measurement.nc, or its only\n"
      ".nc file, is read.\n"
      "\n"
      "The ellipsoid is the one the product states in its global attributes, else its\n"
      "mission's default (CryoSat-2: WGS84); a product with neither is refused unless\n"
      "-ellipsoid gives one: wgs84 (6378137 m, 1/f 298.257223563), grs80 (6378137 m,\n"
      "1/f 298.257222101), topex (6378136.3 m, 1/f 298.257), or A,INVF (e.g.\n"
      "6378136.3,298.257; INVF 0 for a sphere). -ellipsoid also replaces a stated one,\n"
      "with a warning when they differ. The summary and the -diffs file say which was used.\n"
      "\n",
      stdout);
  std::vector<std::string> named;
  for (const OrbitFormat& format : orbit_formats()) {
    if (format.satellite_in_help != nullptr) named.emplace_back(format.satellite_in_help);
  }
  std::fputs(wrapped("A product and an orbit that both name their satellite (the product's mission attribute; " +
                         listed(named, ", ") +
                         ") and name different ones are refused before the comparison, unless -any-satellite is "
                         "given; the summary says which satellites the two named.",
                     kSatelliteParagraphWidth)
                 .c_str(),
             stdout);
  std::fputs(
      "\n"
      "Options:\n",
      stdout);
  for (const Option& option : kOptions) print_option("  ", option);
  for (const Option& option : kCompareOptions) print_option("  ", option);
  std::fputs(
      "\n"
      "Options may come in either order; a later value of the same option wins. A word\n"
      "that begins with '-' and is no option, and an option without its value at the end,\n"
      "are ignored with a warning on standard error. Every option may also be written\n"
      "with two dashes (--posvek, --netcdf, --summary, ...).\n"
      "\n"
      "quelmar --batch LIST runs the lines of LIST (a file, or - for standard input) one\n"
      "after the other in this process. A line holds an output PREFIX, then the words of\n"
      "one run, all separated by TABs; empty lines and lines that begin with '#' are\n"
      "skipped. Each run gets \"-summary PREFIX.summary.json\" after its own words and\n"
      "writes PREFIX.report.txt (its standard output), PREFIX.errors.txt (its standard\n"
      "error) and PREFIX.status (its exit status, written last), each the same as a run\n"
      "of its own writes; then the batch prints \"STATUS<TAB>PREFIX\". The batch's own\n"
      "status: 0 when every line was run, 1 when LIST cannot be read or a line is\n"
      "malformed (the other lines still run), 2 when LIST is missing or other words\n"
      "come with it.\n"
      "\n"
      "quelmar --compare SOURCE SOURCE [SOURCE...] compares positions: each SOURCE is an\n"
      "orbit file of any format above or a product (its own latitude, longitude and\n"
      "altitude on its ellipsoid), told by its content. The first is the reference: each\n"
      "other one is interpolated (8 points, the orbit-gap rule) at the reference's epochs\n"
      "(or every -step S seconds), and the difference, other minus reference, is split\n"
      "into radial, along-track and cross-track in the reference's frame (of its\n"
      "Earth-fixed velocity, or with -frame inertial of its inertial-sense one). The report\n"
      "has one row per compared epoch: index, TAI epoch, radial, along-track, cross-track\n"
      "and 3-D difference (m), then their RMS in mm; for three sources or more each one\n"
      "against the reference in turn, then the RMS of every pair. -summary writes their\n"
      "statistics (per UTC day too) and the sources' identities, -diffs every epoch.\n"
      "\n"
      "Exit status:\n"
      "  0  the report is complete (and the summary written), or a help text was asked for\n"
      "  1  an option is missing, or more than one of ",
      stdout);
  std::printf("%s is given, or\n", listed(orbit_options(), " and ").c_str());
  std::fputs(
      "     -layout, -rate or -ellipsoid has a value it does not take; the orbit file\n"
      "     cannot be read or holds no valid orbit, or -sat names none of its satellites; an\n"
      "     inertial orbit comes without -eop, or the -eop file cannot be read or does not\n"
      "     cover the orbit; a geodetic conversion did not converge; an output file could\n"
      "     not be written; the product and the orbit name different satellites (without\n"
      "     -any-satellite)\n"
      "  2  the product cannot be read, is of no layout quelmar reads, lacks the rate asked\n"
      "     for, states no ellipsoid (without -ellipsoid), or its epochs are in other units\n"
      "     or state a TAI - UTC the table contradicts\n"
      "  3  the report is complete but compared no epoch (an orbit of another day, an\n"
      "     empty orbit): its RMS of zero is no result; the summary and the -diffs file\n"
      "     are still written\n"
      "  4  the report is complete but the RMS of its altitude differences is beyond any\n"
      "     orbit's error (above 1 km): most likely another satellite's orbit, or a wrong\n"
      "     time; the summary and the -diffs file are still written\n"
      "  5  --compare only: two sources name different satellites (without -any-satellite)\n"
      "With --compare, 1 also means fewer than two sources, a source given with an orbit\n"
      "option or -netcdf, or one that cannot be opened or is an orbit file that cannot be\n"
      "read; 2 a product source that cannot be read, or a source of no kind quelmar reads;\n"
      "3 a pair with no epoch in common; 4 a pair's 3-D RMS beyond 1 km.\n"
      "\n"
      "The manual: man quelmar\n",
      stdout);
}

void version() { std::printf("quelmar %s\n", kQuelmarVersion); }
