#include "quelmar/compare_run.hpp"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compare/comparison_diffs_file.hpp"
#include "compare/comparison_summary.hpp"
#include "compare/compared_pair.hpp"
#include "compare/position_source.hpp"
#include "compare/source_comparison.hpp"
#include "io/process_exit.hpp"
#include "io/stdout_buffer.hpp"
#include "orbit/satellites.hpp"
#include "product/ncerr.hpp"
#include "product/ncproduct.hpp"
#include "quelmar/earth_fixed_run.hpp"
#include "quelmar/input_hints.hpp"
#include "quelmar/run_quelmar.hpp"
#include "report/satellite_check.hpp"
#include "report/summary_file.hpp"
#include "time/gps_tai.hpp"
#include "time/tai_text.hpp"

namespace {

constexpr double kMillimetresPerMetre = 1000.0;
// The fewest sources of a comparison: a reference and one other.
constexpr std::size_t kMinSources = 2;
// The Helmert transformations the summary may ask for: translations alone,
// or with a scale and three rotations.
constexpr int kHelmertTranslations = 3;
constexpr int kHelmertFull = 7;
// Most epochs of a grid: those of a product (kMaxProductEpochs), which the
// report numbers with 32-bit indices.
constexpr double kMaxGridEpochs = static_cast<double>(kMaxProductEpochs);

[[noreturn]] void refuse(const std::string& message) {
  std::fputs(message.c_str(), stderr);
  exit_process(kExitFailure);
}

// Writes `text` to the report, after everything before it (stdout_buffer.hpp).
void report(const std::string& text) { stdout_write(text.data(), text.size()); }

// The comparison's own options, checked.
ComparisonDescription checked_description(const CommandLine& options) {
  ComparisonDescription d;
  if (options.step != nullptr) {
    char* end = nullptr;
    errno = 0;
    d.step_s = std::strtod(options.step, &end);
    if (end == options.step || *end != '\0' || errno != 0 || !std::isfinite(d.step_s) || !(d.step_s > 0.0)) {
      refuse(std::string("ERROR: -step takes a number of seconds above 0, not \"") + options.step + "\"\n");
    }
  }
  if (options.frame != nullptr) {
    if (std::strcmp(options.frame, "inertial") == 0) {
      d.frame = "inertial";
    } else if (std::strcmp(options.frame, "earth-fixed") != 0) {
      refuse(std::string("ERROR: -frame takes earth-fixed or inertial, not \"") + options.frame + "\"\n");
    }
  }
  if (options.helmert != nullptr) {
    if (std::strcmp(options.helmert, "7") == 0) {
      d.helmert_parameters = kHelmertFull;
    } else if (std::strcmp(options.helmert, "3") == 0) {
      d.helmert_parameters = kHelmertTranslations;
    } else {
      refuse(std::string("ERROR: -helmert takes 3 or 7, not \"") + options.helmert + "\"\n");
    }
  }
  return d;
}

// Reads the source `path` by its content into `source`, on up to
// settings.threads threads: a product's slices (of settings.slice_epochs
// epochs when given), an inertial orbit turned Earth-fixed.
void load_source(const char* path, const CommandLine& options, const ComparisonSettings& settings,
                 PositionSource* source) {
  const int threads = settings.threads;
  // A product folder is a directory, which opens for reading as well.
  if (access(path, R_OK) != 0) {
    std::fprintf(stderr, "ERROR: Could not open source %s: %s\n", path, std::strerror(errno));
    exit_process(kExitFailure);
  }
  const FileKindFound found = file_kind(path);
  switch (found.kind) {
    case FileKind::kOrbit:
    case FileKind::kEmpty:
      hint_on_failure(found.format->option, path);
      load_orbit_source(*found.format, path, OrbitRequest{options.sat, options.doris_time}, source);
      // An inertial orbit is turned Earth-fixed with -eop's file, as a check's is.
      if (source->identity.frame != ReferenceFrame::kEarthFixed) {
        make_orbit_earth_fixed(&source->table, source->identity.frame, path, options.eop, threads);
      }
      return;
    case FileKind::kNetcdf:
    case FileKind::kHdf5:
    case FileKind::kDirectory:
      hint_on_failure("-netcdf", path);
      load_product_source(path, settings.product, static_cast<std::size_t>(threads), settings.slice_epochs, source);
      return;
    case FileKind::kArchiveChoice:
      write_archive_choice(found);
      break;
    case FileKind::kUnknown:
    case FileKind::kUnreadOrbit:
    case FileKind::kEop:
      break;
  }
  hint_on_failure("-netcdf", path);
  std::fprintf(stderr, "ERROR: Source %s is neither an orbit file nor a product that quelmar reads\n", path);
  exit_process(kExitNetcdf);
}

// Refuses two sources of different satellites, unless -any-satellite.
void check_satellites(const std::vector<PositionSource>& sources, std::vector<ComparedPair>* pairs,
                      bool any_satellite) {
  for (ComparedPair& pair : *pairs) {
    const SourceIdentity& a = sources[pair.reference].identity;
    const SourceIdentity& b = sources[pair.other].identity;
    pair.satellites = match_satellites(a.satellite, b.satellite);
    if (pair.satellites != SatelliteMatch::kDifferent || any_satellite) continue;
    std::fprintf(stderr,
                 "ERROR: The source %s is of %s (%s) but %s is of %s (%s); give -any-satellite to compare them all "
                 "the same\n",
                 b.path.c_str(), b.satellite.satellite->name, identity_text(b.satellite).c_str(), a.path.c_str(),
                 a.satellite.satellite->name, identity_text(a.satellite).c_str());
    exit_process(kExitSourcesDiffer);
  }
}

// "TAI a = DATE to TAI b = DATE" of a source's span, or "no epochs".
std::string span_of(const OrbitTable& table) {
  if (table.t.empty()) return "no epochs";
  return tai_text(tai_from_gps(table.t.front())) + " to " + tai_text(tai_from_gps(table.t.back()));
}

// Says on standard error that the pair compared no epoch, with the
// reference's epochs by what became of them and both spans.
void warn_nothing_compared(const ComparedPair& pair, const std::vector<PositionSource>& sources) {
  const auto& n = pair.statistics.counts();
  const auto count = [&](PairEpochStatus s) { return static_cast<unsigned long long>(n[static_cast<int>(s)]); };
  const PositionSource& a = sources[pair.reference];
  const PositionSource& b = sources[pair.other];
  std::fprintf(stderr,
               "WARNING: No epoch of %s was compared with %s: reference epochs %llu, before it %llu, after it %llu, "
               "across a hole in it %llu, across a hole in the reference %llu, not interpolated %llu; reference %s, "
               "%s %s\n",
               b.identity.path.c_str(), a.identity.path.c_str(),
               static_cast<unsigned long long>(pair.statistics.epochs()), count(PairEpochStatus::kBeforeOther),
               count(PairEpochStatus::kAfterOther), count(PairEpochStatus::kOtherGap),
               count(PairEpochStatus::kReferenceGap), count(PairEpochStatus::kNotInterpolated),
               span_of(a.table).c_str(), b.identity.path.c_str(), span_of(b.table).c_str());
}

// The report's last line of a pair: its RMS of each component, mm.
std::string rms_line(const ComparedPair& pair, const std::vector<PositionSource>& sources) {
  const ComponentSet& s = pair.statistics.whole();
  char figures[256];
  std::snprintf(figures, sizeof figures,
                "RMS of position difference: radial = %f mm, along-track = %f mm, cross-track = %f mm, 3-D = %f mm\n",
                s[kRadial].rms() * kMillimetresPerMetre, s[kAlongTrack].rms() * kMillimetresPerMetre,
                s[kCrossTrack].rms() * kMillimetresPerMetre, s[kNorm].rms() * kMillimetresPerMetre);
  return "*** SUCCESS comparing " + sources[pair.other].identity.path + " with " +
         sources[pair.reference].identity.path + ". " + figures;
}

// The table of every pair's radial and 3-D RMS, for three sources or more.
std::string pair_table(const std::vector<ComparedPair>& pairs, const std::vector<PositionSource>& sources) {
  std::string text = "*** RMS of every pair, mm: source, reference, epochs compared, radial, 3-D\n";
  for (const ComparedPair& pair : pairs) {
    const ComponentSet& s = pair.statistics.whole();
    char row[128];
    std::snprintf(row, sizeof row, "%6zu  %6zu  %10llu  %14.6f  %14.6f  ", pair.other + 1, pair.reference + 1,
                  static_cast<unsigned long long>(s[kRadial].count()), s[kRadial].rms() * kMillimetresPerMetre,
                  s[kNorm].rms() * kMillimetresPerMetre);
    text += row + sources[pair.other].identity.path + " against " + sources[pair.reference].identity.path + "\n";
  }
  return text;
}

}  // namespace

int run_compare(const CommandLine& options, int argc, const char* const argv[]) {
  if (options.misplaced != nullptr) {
    refuse(std::string("ERROR: --compare takes each source as a word of its own, not with ") + options.misplaced +
           ": the kind and format of a source are read from its content\n");
  }
  if (options.sources.size() < kMinSources) {
    refuse("ERROR: --compare needs at least two sources (the reference first), not " +
           std::to_string(options.sources.size()) + "\n");
  }
  const ComparisonSettings settings = checked_settings(options);
  const ComparisonDescription description = checked_description(options);

  hint_on_failure("-summary", options.summary);
  SummaryFile summary_file(
      options.summary != nullptr ? open_summary(options.summary, options.sources) : nullptr);
  std::optional<ComparisonDiffsFile> diffs;
  if (options.diffs != nullptr) {
    std::string command_line = argv[0];
    for (int i = 1; i < argc; ++i) command_line.append(" ").append(argv[i]);
    hint_on_failure("-diffs", options.diffs);
    diffs.emplace(options.diffs, options.sources, command_line);
  }

  std::vector<PositionSource> sources(options.sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) load_source(options.sources[i], options, settings, &sources[i]);
  hint_on_failure(nullptr, nullptr);

  std::vector<ComparedPair> pairs;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    for (std::size_t j = i + 1; j < sources.size(); ++j) {
      pairs.emplace_back();
      pairs.back().reference = i;
      pairs.back().other = j;
    }
  }
  check_satellites(sources, &pairs, options.any_satellite);

  PairSettings pair_settings;
  pair_settings.threads = settings.threads;
  pair_settings.block_epochs = settings.slice_epochs;
  pair_settings.frame =
      std::strcmp(description.frame, "inertial") == 0 ? VelocityFrame::kInertial : VelocityFrame::kEarthFixed;
  const char* frame_words = pair_settings.frame == VelocityFrame::kInertial ? "inertial" : "earth-fixed";
  std::vector<ReferenceEpochs> epochs(sources.size());
  if (description.step_s > 0.0) {
    for (std::size_t i = 0; i < sources.size(); ++i) {
      const OrbitTable& table = sources[i].table;
      // The grid's epochs are numbered as a product's are, and held at once.
      if (!table.t.empty() && (table.t.back() - table.t.front()) / description.step_s >= kMaxGridEpochs) {
        refuse("ERROR: -step " + std::string(options.step) + " gives more than " + std::to_string(kMaxProductEpochs) +
               " epochs over the span of " + sources[i].identity.path + "\n");
      }
      epochs[i] = grid_epochs(table, description.step_s);
    }
  }
  const auto epoch_count = [&](std::size_t i) {
    return description.step_s > 0.0 ? epochs[i].grid.size() : sources[i].table.t.size();
  };
  if (diffs) diffs->begin(sources.size() - 1, epoch_count(0));
  const bool keep = summary_file != nullptr;
  for (ComparedPair& pair : pairs) {
    const bool against_reference = pair.reference == 0;
    pair_settings.rows = against_reference;
    if (against_reference) {
      report("*** Comparing " + sources[pair.other].identity.path + " with the reference " +
             sources[0].identity.path + ", " + frame_words + " frame\n");
    }
    // The signatures in the comparison's frame; a product reference's epochs
    // are rounded doubles of regular instants.
    if (keep) {
      pair.signatures.emplace(SignatureSettings{
          .frame = pair_settings.frame == VelocityFrame::kInertial ? SignatureFrame::kInertial
                                                                   : SignatureFrame::kEarthFixed,
          .helmert_parameters = description.helmert_parameters,
          .rounded_epochs = sources[pair.reference].identity.is_product});
    }
    pair_settings.signatures = keep ? &*pair.signatures : nullptr;
    compare_pair(sources[pair.reference].table, sources[pair.other].table, epochs[pair.reference], pair_settings,
                 [&](std::span<const ComparedEpoch> block, const TextBuffer* rows) {
                   pair.statistics.add(block);
                   // A block without a compared epoch has no text (and no buffer).
                   if (rows != nullptr && rows->size() > 0) stdout_write(rows->data(), rows->size());
                   if (against_reference && diffs) diffs->add(pair.other - 1, block);
                 });
    if (against_reference) report(rms_line(pair, sources));
  }
  if (sources.size() > kMinSources) report(pair_table(pairs, sources));

  if (!stdout_flush() || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("ERROR: Could not write the report\n", stderr);
    exit_process(kExitFailure);
  }
  int status = kExitSuccess;
  for (const ComparedPair& pair : pairs) {
    const ComponentStatistics& norm = pair.statistics.whole()[kNorm];
    if (norm.count() == 0.0) {
      warn_nothing_compared(pair, sources);
      status = kExitNothingCompared;
    } else if (beyond_orbit_error(norm.rms()) && status == kExitSuccess) {
      std::fprintf(stderr,
                   "WARNING: The RMS of the position differences of %s from %s, %.3f m, is beyond any orbit's error "
                   "(%.0f m): most likely the sources are of different satellites, or their times are wrong\n",
                   sources[pair.other].identity.path.c_str(), sources[pair.reference].identity.path.c_str(),
                   norm.rms(), kMaxOrbitErrorRmsM);
      status = kExitBeyondOrbitError;
    }
  }
  hint_on_failure("-diffs", options.diffs);
  if (diffs) {
    std::vector<const ComparedPair*> against_reference;
    for (const ComparedPair& pair : pairs) {
      if (pair.reference == 0) against_reference.push_back(&pair);
    }
    diffs->finish(sources, against_reference, description);
  }
  if (summary_file != nullptr) {
    write_summary(summary_file.release(), comparison_summary_json(sources, pairs, description), options.summary);
  }
  return status;
}
