#include "compare/source_comparison.hpp"

#include <algorithm>
#include <cmath>

#include "earth/earth_rotation.hpp"
#include "io/ordered_pipeline.hpp"
#include "numerics/interporb.hpp"
#include "orbit/orbit_gap.hpp"
#include "report/format_fixed.hpp"
#include "report/orbit_frame.hpp"
#include "report/pair_epoch.hpp"
#include "time/gps_tai.hpp"

namespace {

// Epochs per block at most: a block's report rows take some 1.4 MB, its
// epochs some 2.4 MB, its signature terms 1.9 MB.
constexpr std::size_t kBlockEpochs = 16384;
// Blocks in flight per thread: one being computed, one waiting for the sink
// or being taken by it, so that the threads go on while the sink works.
constexpr std::size_t kBlocksPerThread = 2;
// The most epochs in flight over all blocks on several threads, unless a
// block length is given for testing: some 350 bytes an epoch (its epoch, row
// and signature terms), some 11 MB whatever the threads. On 15 threads the
// blocks shorten to 1092 epochs, still some 0.4 ms of work against
// microseconds to pass through the pipeline; on the 20 Hz day with -summary,
// peak memory was 160, 165 and 178 MiB with 16384, 32768 and 65536 epochs in
// flight, and the runs' times within their spread.
constexpr std::size_t kEpochsInFlight = 32768;
// Characters of one report row: 6 + 2 + 18 + 4 * (2 + 12) + 1.
constexpr std::size_t kRowBytes = 83;
constexpr double kDegreesPerRadian = 57.295779513082320876798154814105;

// Replaces `xyz` by the record of `table` at `t` when the table holds one
// there: its polynomial's value at a record differs from the record by a
// rounding of the weights (some 1e-9 m), which a source compared with
// itself, or with its copy in another format, would show.
// Returns whether it did.
bool take_record_at(const OrbitView& table, double t, double xyz[3]) {
  const double* const end = table.t + table.n;
  const double* const at = std::lower_bound(table.t, end, t);
  if (at == end || *at != t) return false;
  const std::ptrdiff_t i = at - table.t;
  xyz[0] = table.x[i];
  xyz[1] = table.y[i];
  xyz[2] = table.z[i];
  return true;
}

// The two sources and what is fixed for the whole pair.
struct PairContext {
  OrbitView reference;
  OrbitView other;
  const ReferenceEpochs* epochs;
  OrbitGapCheck reference_gaps;
  OrbitGapCheck other_gaps;
  VelocityFrame frame;
};

// The epoch `i` of the comparison, and when `terms` is not null and the
// epoch is compared, its signature terms (with the frame its difference
// was split along) into *terms.
ComparedEpoch compare_epoch(const PairContext& c, std::size_t i, PairTerms* terms) {
  ComparedEpoch e;
  const bool at_records = !c.epochs->on_grid;
  const double t = at_records ? c.reference.t[i] : c.epochs->grid[i];
  e.index = static_cast<std::int32_t>(i);  // below 2^31: an orbit table's records, or a grid within one
  e.tai = tai_from_gps(t);
  if (c.other.n < 1 || t < c.other.t[0]) {
    e.status = PairEpochStatus::kBeforeOther;
    return e;
  }
  if (t > c.other.t[c.other.n - 1]) {
    e.status = PairEpochStatus::kAfterOther;
    return e;
  }
  double r[3];
  double v[3];
  double o[3];
  // The other source's position is its record's where it holds one: no
  // interpolation is made there, and no hole in its window matters.
  const bool other_at_record = take_record_at(c.other, t, o);
  if (!other_at_record && c.other_gaps.spans_gap(t)) {
    e.status = PairEpochStatus::kOtherGap;
    return e;
  }
  if (c.reference_gaps.spans_gap(t)) {
    e.status = PairEpochStatus::kReferenceGap;
    return e;
  }
  if (interpolate_state(r, v, c.reference, t) != 0 ||
      (!other_at_record && interpolate_state(o, nullptr, c.other, t) != 0)) {
    e.status = PairEpochStatus::kNotInterpolated;
    return e;
  }
  // At a record a source is where the record puts it.
  if (at_records) {
    r[0] = c.reference.x[i];
    r[1] = c.reference.y[i];
    r[2] = c.reference.z[i];
  } else {
    take_record_at(c.reference, t, r);
  }
  double inertial[3];
  inertial_velocity(r, v, inertial);
  const double* const frame_velocity = c.frame == VelocityFrame::kInertial ? inertial : v;
  const OrbitFrame frame = orbit_frame(r, frame_velocity);
  if (!frame.exists) {
    e.status = PairEpochStatus::kNotInterpolated;
    return e;
  }
  for (int k = 0; k < 3; ++k) {
    e.reference[k] = r[k];
    e.reference_velocity[k] = v[k];
    e.difference[k] = o[k] - r[k];
  }
  const FrameComponents parts = split_in_frame(frame, e.difference, frame_velocity);
  e.status = PairEpochStatus::kCompared;
  e.radial = parts.radial;
  e.along_track = parts.along_track;
  e.cross_track = parts.cross_track;
  e.along_speed = parts.along_speed;
  e.norm = std::sqrt(e.difference[0] * e.difference[0] + e.difference[1] * e.difference[1] +
                     e.difference[2] * e.difference[2]);
  e.argument_of_latitude = argument_of_latitude(r, v) * kDegreesPerRadian;
  if (terms != nullptr) *terms = pair_terms(pair_epoch_of(e), frame);
  return e;
}

// One block of epochs in flight: its epochs, rows and signature terms.
struct Block {
  std::size_t first = 0;  // its epochs: first ... first + count - 1
  std::size_t count = 0;
  std::vector<ComparedEpoch> epochs;
  TextBuffer rows;               // when the settings ask for rows
  // With the signatures: the compared epochs' terms, and their sums by
  // seconds, formed on the block's thread for the last stage to merge.
  std::vector<PairTerms> terms;
  SignatureSums sums;
};

// Computes the epochs of `block` of the pair `c` under `settings`.
void compute_block(const PairContext& c, const PairSettings& settings, Block* block) {
  const bool with_terms = settings.signatures != nullptr;
  block->epochs.resize(block->count);
  block->rows.clear();
  block->terms.clear();
  for (std::size_t k = 0; k < block->count; ++k) {
    PairTerms terms;
    const ComparedEpoch& e = block->epochs[k] = compare_epoch(c, block->first + k, with_terms ? &terms : nullptr);
    if (e.status != PairEpochStatus::kCompared) continue;
    if (settings.rows) write_pair_row(block->rows, e);
    if (with_terms) block->terms.push_back(terms);
  }
  if (with_terms) settings.signatures->reduce(block->terms, &block->sums);
}

}  // namespace

ReferenceEpochs grid_epochs(const OrbitTable& reference, double step_s) {
  ReferenceEpochs epochs;
  epochs.on_grid = true;
  if (reference.t.empty()) return epochs;
  const double first = tai_from_gps(reference.t.front());
  const double last = tai_from_gps(reference.t.back());
  for (double k = std::ceil(first / step_s);; k += 1.0) {
    const double tai = k * step_s;
    if (tai > last) break;
    if (tai >= first) epochs.grid.push_back(gps_from_tai(tai));
  }
  return epochs;
}

void write_pair_row(TextBuffer& out, const ComparedEpoch& e) {
  char* p = out.room(kRowBytes + 64);  // a row wider than its columns takes more
  p = format_int(p, e.index, 6);
  *p++ = ' ';
  *p++ = ' ';
  p = format_fixed<18, 6>(p, e.tai);
  for (const double value : {e.radial, e.along_track, e.cross_track, e.norm}) {
    *p++ = ' ';
    *p++ = ' ';
    p = format_fixed<12, 6>(p, value);
  }
  *p++ = '\n';
  out.commit(p);
}

void compare_pair(const OrbitTable& reference, const OrbitTable& other, const ReferenceEpochs& epochs,
                  const PairSettings& settings, const PairBlockSink& sink) {
  const PairContext context{reference.view(),
                            other.view(),
                            &epochs,
                            OrbitGapCheck(reference.t.data(), reference.size()),
                            OrbitGapCheck(other.t.data(), other.size()),
                            settings.frame};
  const std::size_t total = epochs.on_grid ? epochs.grid.size() : reference.t.size();
  const std::size_t asked = static_cast<std::size_t>(std::max(settings.threads, 1));
  // A block a thread at most, of the tool's own length; then the blocks
  // shorten so that the epochs in flight stay within kEpochsInFlight.
  std::size_t block_epochs = settings.block_epochs > 0 ? settings.block_epochs : kBlockEpochs;
  const std::size_t threads = std::clamp<std::size_t>((total + block_epochs - 1) / block_epochs, 1, asked);
  const std::size_t places = threads == 1 ? 1 : threads * kBlocksPerThread;
  if (settings.block_epochs == 0 && places * block_epochs > kEpochsInFlight) {
    block_epochs = std::max<std::size_t>(kEpochsInFlight / places, 1);
  }
  std::vector<Block> blocks(places);
  std::size_t next = 0;  // the first stage's: the next epoch
  run_ordered_pipeline(
      threads, places,
      [&](std::size_t place) {
        if (next >= total) return false;
        blocks[place].first = next;
        blocks[place].count = std::min(block_epochs, total - next);
        next += blocks[place].count;
        return true;
      },
      [&](std::size_t place) { compute_block(context, settings, &blocks[place]); },
      [&](std::size_t place) { sink(blocks[place].epochs, settings.rows ? &blocks[place].rows : nullptr); },
      // The signatures' merge, of some 15 to 25 ms on the 20 Hz day, apart
      // from the sink's 26 ms (the statistics): each stage waits for
      // neither the other nor the threads' next blocks.
      settings.signatures == nullptr
          ? PipelineStage{}
          : PipelineStage([&](std::size_t place) { settings.signatures->merge(blocks[place].sums); }));
}
