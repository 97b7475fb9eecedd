// One source compared with the reference, epoch by epoch, in the
// reference's orbit frame.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "io/text_buffer.hpp"
#include "orbit/orbit_table.hpp"
#include "report/orbit_signatures.hpp"
#include "report/pair_differences.hpp"

// The sense of the velocity that, with the reference's position, spans the
// frame of the differences.
enum class VelocityFrame {
  kEarthFixed,  // the Earth-fixed velocity, as the check's -diffs file takes it
  kInertial,    // the Earth-fixed velocity plus the Earth's rotation times the position (earth_rotation.hpp)
};

// How a pair is compared.
struct PairSettings {
  VelocityFrame frame = VelocityFrame::kEarthFixed;
  int threads = 1;           // threads computing epochs side by side, >= 1
  bool rows = false;         // whether each block's report rows are formatted
  // Epochs per block; 0: the tool's own length, shorter on more threads
  // (the figures are the same to the bit whatever the length).
  std::size_t block_epochs = 0;
  // Where the compared epochs' signatures are added, in the reference's
  // order, when not null: made with the frame of `frame` (SignatureFrame of
  // the same velocity); each block's terms formed and reduced to sums on
  // the threads (SignatureAccumulator::reduce), and merged in order.
  SignatureAccumulator* signatures = nullptr;
};

// The epochs a comparison is made at: the reference's own records, or a
// regular grid.
struct ReferenceEpochs {
  // False: the reference's records, each at its own position. True: the
  // epochs of `grid`, at which the reference is interpolated as the other
  // source is.
  bool on_grid = false;
  std::vector<double> grid;  // GPS s, increasing, each within the reference's span (may be none)
};

// The epochs of a grid of `step_s` seconds (> 0, finite) over the span of
// the reference `reference` (none for an empty one): the whole multiples of
// step_s in TAI seconds since 2000-01-01 00:00:00 within its first and last
// epoch, so that grids of different files share their epochs. Each epoch is
// k * step_s, formed afresh, never summed step by step.
ReferenceEpochs grid_epochs(const OrbitTable& reference, double step_s);

// Called in the reference's order with each block of epochs compared (every
// epoch of ReferenceEpochs, compared or skipped) and, when PairSettings::rows
// asks for them, the block's report rows (one per compared epoch,
// write_pair_row); null otherwise.
using PairBlockSink = std::function<void(std::span<const ComparedEpoch> block, const TextBuffer* rows)>;

// Compares the source `other` with `reference` at `epochs`. At each epoch t:
// the reference's position (its record's own, or interpolated on the grid)
// and its velocity (the derivative of its interpolating polynomials:
// interpolate_state, 8 points), the velocity in the sense of
// settings.frame; the other source's position interpolated at t the same
// way; where a source holds a record at t itself, its position is that
// record's. An epoch is skipped (PairEpochStatus) before or after the other
// source, where the 8-point window of the other source (unless it holds a
// record at t) or of the reference (whose velocity it gives) spans a hole
// (the orbit-gap rule, orbit_gap.hpp), or where either cannot be
// interpolated or no frame exists. A compared epoch has the difference d = other minus
// reference split along the frame (orbit_frame.hpp: radial along r,
// cross-track along r x v, along-track completing it), its length, the
// along-track speed and the argument of latitude of the reference (from its
// inertial-sense velocity whatever the frame: the angle in the orbit plane
// from the ascending node, atan2(|h| z, h_x y - h_y x) for h = r x v).
//
// The epochs are computed in blocks on settings.threads threads (no more
// than there are blocks; io/ordered_pipeline.hpp), each block's rows and
// signature terms with them; `sink` gets the blocks in order, and the
// signatures their terms, so that whatever is added up is the same to the
// bit whatever the threads and the blocks.
void compare_pair(const OrbitTable& reference, const OrbitTable& other, const ReferenceEpochs& epochs,
                  const PairSettings& settings, const PairBlockSink& sink);

// Appends the report row of the compared epoch `e` to `out`:
// "%6d  %18.6f  %12.6f  %12.6f  %12.6f  %12.6f\n" of its index, TAI epoch,
// radial, along-track, cross-track difference and its length (m).
void write_pair_row(TextBuffer& out, const ComparedEpoch& e);
