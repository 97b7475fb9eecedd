#include "compare/source_comparison.hpp"

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "earth/earth_rotation.hpp"
#include "numerics/interporb.hpp"
#include "orbit/orbit_gap.hpp"
#include "report/format_fixed.hpp"
#include "report/orbit_frame.hpp"
#include "report/pair_epoch.hpp"
#include "time/gps_tai.hpp"

namespace {

// Epochs per block: a block's report rows take some 1.4 MB, its epochs
// some 2 MB; enough work (milliseconds) that handing blocks out costs nothing.
constexpr std::size_t kBlockEpochs = 16384;
// Blocks computed side by side per thread before the sink takes them: the
// memory in flight is bounded by a few blocks a thread.
constexpr std::size_t kBlocksPerThread = 2;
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

// The epoch `i` of the comparison.
ComparedEpoch compare_epoch(const PairContext& c, std::size_t i) {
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
  return e;
}

// One block of epochs in flight: its epochs and rows. The block reaches its
// thread inside the oneTBB library, which ThreadSanitizer does not see into:
// its own atomic states the order in this file's code as well, a release and
// an acquire each way (as the check's slices do, interpPosVekToncfile.cpp).
// A block carries all its task reads, so that the task reads nothing
// before its acquire but the block's address (the range it is given).
struct Block {
  const PairContext* context = nullptr;
  std::size_t first = 0;  // its epochs: first ... first + count - 1
  std::size_t count = 0;
  bool with_rows = false;  // its rows are formatted
  std::vector<ComparedEpoch> epochs;
  TextBuffer rows;
  std::atomic<unsigned> handoffs = 0;
  void hand_on() { handoffs.fetch_add(1, std::memory_order_release); }
  void take_over() const { static_cast<void>(handoffs.load(std::memory_order_acquire)); }
};

// Computes the epochs of `block`, after taking it over, and hands it on.
void compute_block(Block* block) {
  block->take_over();
  block->epochs.resize(block->count);
  block->rows.clear();
  for (std::size_t k = 0; k < block->count; ++k) {
    block->epochs[k] = compare_epoch(*block->context, block->first + k);
    if (block->with_rows && block->epochs[k].status == PairEpochStatus::kCompared) {
      write_pair_row(block->rows, block->epochs[k]);
    }
  }
  block->hand_on();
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
  const std::size_t blocks = (total + kBlockEpochs - 1) / kBlockEpochs;
  const std::size_t threads =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(settings.threads, 1)), std::max<std::size_t>(blocks, 1));
  const std::size_t wave = threads * kBlocksPerThread;
  std::vector<Block> in_flight(std::min(wave, std::max<std::size_t>(blocks, 1)));

  const auto run_wave = [&](std::size_t first_block, std::size_t count) {
    for (std::size_t b = 0; b < count; ++b) {
      Block& block = in_flight[b];
      block.context = &context;
      block.first = (first_block + b) * kBlockEpochs;
      block.count = std::min(kBlockEpochs, total - block.first);
      block.with_rows = settings.rows;
      block.hand_on();
    }
    if (threads == 1) {
      for (std::size_t b = 0; b < count; ++b) compute_block(&in_flight[b]);
    } else {
      // The body reads nothing but the blocks its range names. A block a
      // task (simple_partitioner): the automatic one's bookkeeping of stolen
      // ranges is ordered inside the library alone, which ThreadSanitizer
      // does not see, and a wave holds only a few blocks a thread anyway.
      tbb::parallel_for(
          tbb::blocked_range<Block*>(in_flight.data(), in_flight.data() + count, 1),
          [](const tbb::blocked_range<Block*>& range) {
            for (Block* block = range.begin(); block != range.end(); ++block) compute_block(block);
          },
          tbb::simple_partitioner());
    }
    for (std::size_t b = 0; b < count; ++b) {
      in_flight[b].take_over();
      sink(in_flight[b].epochs, settings.rows ? &in_flight[b].rows : nullptr);
    }
  };
  const auto run_all = [&] {
    for (std::size_t b = 0; b < blocks; b += wave) run_wave(b, std::min(wave, blocks - b));
  };
  if (threads == 1) {
    run_all();
    return;
  }
  tbb::global_control parallelism(tbb::global_control::max_allowed_parallelism, threads);
  tbb::task_arena arena(static_cast<int>(threads));
  arena.execute(run_all);
}
