// The product step: reads the product a slice of epochs at a time, compares
// the orbit interpolated to each product epoch with the product's position,
// and writes the report.
//
// The slices go through a pipeline of these stages (oneTBB's
// parallel_pipeline, which bounds the slices in flight and keeps the serial
// in-order stages in slice order):
//   1. read, serial: the next slice of the five arrays, or the stored chunks
//      its epochs lie in (ProductReader::read_stored). Every call into the
//      netCDF and HDF5 libraries, which are not thread-safe, is made here or
//      before or after the pipeline, never in two threads at once;
//   2. compare, parallel: each slice's chunks decoded (ProductReader::finish,
//      outside the libraries), then its comparison, report text and
//      per-epoch outcomes (epoch_comparison.hpp), on as many threads as
//      asked for;
//   3. write, serial and in slice order: the slice's diagnostics and report
//      text, and its outcomes added to the totals epoch by epoch, in the
//      order a single loop over the epochs adds them, so every total is the
//      same to the bit whatever the number of threads. With a -diffs file,
//      its epochs are added to the file's chunks as well, and the chunks
//      they complete go on with the slice;
//   4. estimate, serial and in slice order: with a summary, what stage 2
//      took of each compared epoch added to the estimates, epoch by epoch;
//   5. sign, serial and in slice order: with the signatures, the sums stage
//      2 formed of them merged (orbit_signatures.hpp). Stages 3, 4 and 5
//      each work on a slice of their own side by side;
//   6. compress, parallel: those chunks compressed, each chunk's variables
//      side by side (diffs_file.hpp);
//   7. store, serial in any order: the chunks written to the file in
//      product order, each as soon as those before it are written.
// A slice that could not be read, or an epoch whose conversion calls for the
// end of the process, stops the pipeline at stage 3, after everything before
// it is out; the process then ends as a single loop would have ended it.
// On one thread (-threads 1, or a small product) the stages run as
// that loop, slice after slice, without the pipeline: the scheduler would
// start a thread of its own and load its allocator all the same, a
// measurable part of a short run.
#include "report/interpPosVekToncfile.hpp"

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "io/process_exit.hpp"
#include "io/stdout_buffer.hpp"
#include "orbit/orbit_gap.hpp"
#include "orbit/orbit_table.hpp"
#include "product/netcdf_lock.hpp"
#include "product/product_reader.hpp"
#include "report/diffs_file.hpp"
#include "report/epoch_comparison.hpp"
#include "report/ordered_chunks.hpp"
#include "report/run_summary.hpp"
#include "report/satellite_check.hpp"
#include "time/gps_tai.hpp"
#include "time/tai_text.hpp"

namespace {

constexpr double kMillimetresPerMetre = 1000.0;

// Epochs per slice unless asked otherwise: some 330 kB of report text, 200 kB
// of outcomes and 50 kB of values, small enough for a slice per thread to
// keep the run's memory low, large enough that a slice's passage through the
// pipeline costs nothing measurable (microseconds against a millisecond of
// work). Chunks of up to this many epochs are read whole by each slice.
constexpr std::size_t kDefaultSliceEpochs = 2048;
// The fewest slices per thread worth a thread: below it, starting the
// threads (and the scheduler's own) costs more than sharing the comparison
// gains. Measured on two processors, 1 Hz products, wall time per run on one
// thread against two: 4096 epochs (2 slices) 68 against 74 ms, 16384 (8)
// 59 against 63 ms, 32768 (16) 69 against 69 ms, 86400 (43) 137 against 122 ms.
constexpr std::size_t kMinSlicesPerThread = 8;
// Report bytes reserved per epoch of a slice: a row takes 161, and epochs
// with warnings are rare. The reservation costs no memory until written.
constexpr std::size_t kReportBytesPerEpoch = 192;

// Slices in flight for `threads` threads: one being compared on each, and
// one more being read or written meanwhile; a single thread does one thing
// at a time and needs one. With a -diffs file, a slice that completes one of
// the file's chunks is held while the chunk is compressed, but the slices
// after it are not: stage 7 takes the slices in any order and writes the
// chunks in product order (ordered_chunks.hpp). kDiffsExtraSlices more keep
// the reading going meanwhile. They are few and do not grow with the
// threads, since a slice holds some 0.7 MB: on 15 threads the 20 Hz day
// peaked at 59 MiB, against 95 MiB with 4 more per thread, and was as fast.
constexpr std::size_t kDiffsExtraSlices = 4;
std::size_t slices_in_flight(std::size_t threads, bool diffs) {
  if (threads == 1) return 1;
  return threads + 1 + (diffs ? kDiffsExtraSlices : 0);
}

// The most epochs in flight, over all the slices of a run on several
// threads, unless a slice length is given for testing: a slice holds some
// 340 bytes an epoch (its report text, outcomes and values), so that this
// bounds their memory at some 4 MB whatever the threads. The default slice
// length keeps to it up to 5 threads; on more, the slices shorten (to 512
// epochs on 15 threads), and a slice of 512 epochs still takes some 0.3 ms
// of work against microseconds to pass through the pipeline.
constexpr std::size_t kEpochsInFlight = 12288;
// With a summary or a -diffs file, a slice holds each epoch's differences
// and what the estimates take of them as well (EpochDifferences, 88 bytes,
// and 56), and with the signatures their terms (PairTerms, 112), some 600
// bytes an epoch in all: its epochs in flight are fewer in that proportion,
// so that the slices keep to the same 4 MB.
constexpr std::size_t kSliceBytesPerEpoch = 340;
constexpr std::size_t kDifferencesBytesPerEpoch = 256;
std::size_t epochs_in_flight(bool with_differences) {
  return with_differences ? kEpochsInFlight * kSliceBytesPerEpoch / (kSliceBytesPerEpoch + kDifferencesBytesPerEpoch)
                          : kEpochsInFlight;
}

// One variable of a chunk of the -diffs file, for the task that compresses
// it. The job reaches its task inside the oneTBB library, which
// ThreadSanitizer does not see into: the job's own atomic states the order
// in this file's code, a release and an acquire each way, as the slices'
// handoffs between stages do.
struct VariableJob {
  const DiffsFile* diffs = nullptr;
  DiffsChunk* chunk = nullptr;
  DiffsVariable variable = kDiffsTime;
  std::atomic<unsigned> handoffs = 0;
};

// The variables of a chunk are compressed in at most this many tasks side
// by side (a chunk takes some 6 ms on one thread). Each task holds an
// encoder of some 670 kB while it runs, so that this bounds the encoders in
// use: 9 at the peak of the 20 Hz day on 15 threads, against one for each
// thread when every thread could compress.
constexpr std::size_t kVariableTasks = 4;

// Compresses every variable of `chunk` of `diffs`, in kVariableTasks tasks
// of the threads when `side_by_side` (else on this thread alone), then frees
// its values; returns when all are done.
void compress_chunk(const DiffsFile& diffs, DiffsChunk* chunk, bool side_by_side) {
  diffs.prepare(chunk);
  if (!side_by_side) {
    for (int v = 0; v < kDiffsVariables; ++v) diffs.compress(chunk, static_cast<DiffsVariable>(v));
    diffs.drop_values(chunk);
    return;
  }
  std::array<VariableJob, kDiffsVariables> jobs;
  for (int v = 0; v < kDiffsVariables; ++v) {
    jobs[v].diffs = &diffs;
    jobs[v].chunk = chunk;
    jobs[v].variable = static_cast<DiffsVariable>(v);
    jobs[v].handoffs.fetch_add(1, std::memory_order_release);
  }
  constexpr std::size_t kGrain = (kDiffsVariables + kVariableTasks - 1) / kVariableTasks;
  // The body reads nothing but the jobs its range names.
  tbb::parallel_for(
      tbb::blocked_range<VariableJob*>(jobs.data(), jobs.data() + jobs.size(), kGrain),
      [](const tbb::blocked_range<VariableJob*>& range) {
        for (VariableJob* job = range.begin(); job != range.end(); ++job) {
          static_cast<void>(job->handoffs.load(std::memory_order_acquire));
          job->diffs->compress(job->chunk, job->variable);
          job->handoffs.fetch_add(1, std::memory_order_release);
        }
      },
      tbb::simple_partitioner());
  for (const VariableJob& job : jobs) static_cast<void>(job.handoffs.load(std::memory_order_acquire));
  diffs.drop_values(chunk);
}

// Running totals over the product's epochs.
struct Totals {
  double compared = 0.0;     // number of compared epochs
  double sum_squares = 0.0;  // sum of the squared altitude differences, m^2
  EpochCounts counts;
  // Kept only for a summary: null otherwise, and the compared epochs cost
  // one test of it.
  DifferenceStatistics* differences = nullptr;

  // Adds one epoch's outcome.
  void add(const EpochOutcome& o) {
    switch (o.status) {
      case EpochStatus::kBeforeOrbit:
        ++counts.before_orbit;
        return;
      case EpochStatus::kAfterOrbit:
        ++counts.after_orbit;
        return;
      case EpochStatus::kOrbitGap:
        ++counts.orbit_gap;
        return;
      case EpochStatus::kInterpolationFailed:
        ++counts.interpolation_failed;
        return;
      case EpochStatus::kAltitudeMissing:
        ++counts.altitude_missing;
        return;
      case EpochStatus::kCompared:
        break;
    }
    if (o.flags != 0) {
      counts.latitude_warnings += (o.flags & kLatitudeWarning) != 0;
      counts.longitude_warnings += (o.flags & kLongitudeWarning) != 0;
      counts.altitude_warnings += (o.flags & kAltitudeWarning) != 0;
      counts.ssha_fills += (o.flags & kSshaMissing) != 0;
    }
    const double d = o.row.altitude_difference;
    compared += 1.0;
    sum_squares += d * d;
    if (differences != nullptr) differences->add(d, o.row.ttai);
  }
};

// The epochs per slice for a product whose longest chunk is `chunk` epochs
// (0: not chunked), from the wanted number `wanted` (> 0): whole chunks per
// slice when chunks are no longer than wanted, else the largest whole
// fraction of a chunk within a factor four of it, so that slices and chunks
// divide one another and the chunk caches need hold one chunk each (two when
// no such fraction exists: ProductReader::cache_for_slices).
std::size_t slice_epochs(std::size_t chunk, std::size_t wanted) {
  if (chunk == 0) return wanted;
  if (chunk <= wanted) return wanted / chunk * chunk;
  constexpr std::size_t kSearch = 4;
  const std::size_t parts = (chunk + wanted - 1) / wanted;
  for (std::size_t p = parts; p <= kSearch * parts; ++p) {
    if (chunk % p == 0) return chunk / p;
  }
  return wanted;
}

// The pipeline hands each slice, and each serial stage's own state, from
// thread to thread through its scheduler, whose synchronisation lives inside
// the oneTBB library. The same order is stated once more in this file's own
// code, so that ThreadSanitizer, which does not see into the uninstrumented
// library, checks it too: a release and an acquire on the slice between
// stages, and an uncontended lock around each serial stage. Some tens of
// nanoseconds per slice of milliseconds.
struct SliceInFlight : EpochSlice {
  // Called by a stage when it is done with the slice, and by the next before
  // it starts on it.
  void hand_on() { handoffs.fetch_add(1, std::memory_order_release); }
  void take_over() const { static_cast<void>(handoffs.load(std::memory_order_acquire)); }

  std::atomic<unsigned> handoffs = 0;
  // The product's stored chunks that the slice's epochs lie in, read by
  // stage 1 and decoded by stage 2.
  StoredSlice stored;
  // The -diffs file's chunks this slice's epochs were filled into by stage
  // 2, each with the number of them, for stage 3 to count in order.
  std::vector<std::pair<DiffsChunk*, std::size_t>> diffs_filled;
  // The -diffs file's chunks that this slice's epochs completed, to be
  // compressed and written.
  std::vector<std::unique_ptr<DiffsChunk>> diffs_chunks;
  // With a summary: what the compared epochs add to the estimates, and with
  // the signatures their terms and their sums by seconds, formed by stage 2
  // for stage 4 to add in order.
  std::vector<DifferenceEstimates::EstimateTerms> estimate_terms;
  SignatureSums signature_sums;
  // Set by stage 3: the slice's outcomes went into the totals (the run did
  // not stop before it), and stages 4 and 5 are to add its estimates and
  // signatures.
  bool written = false;
};

// The slices in flight, recycled so that their memory is allocated once.
// The pool owns every slice, in flight or not, so that a pipeline that ends
// by an exception (a run of a batch ending) frees them all too.
class SlicePool {
 public:
  // `size` slices, each with room for `report_bytes` of report text.
  SlicePool(std::size_t size, std::size_t report_bytes) {
    for (std::size_t i = 0; i < size; ++i) {
      slices_.push_back(std::make_unique<SliceInFlight>());
      slices_.back()->report.room(report_bytes);
      free_.push_back(slices_.back().get());
    }
  }
  // A free slice; the pipeline never has more in flight than the pool holds.
  SliceInFlight* take() {
    std::lock_guard<std::mutex> lock(mutex_);
    SliceInFlight* slice = free_.back();
    free_.pop_back();
    return slice;
  }
  void give_back(SliceInFlight* slice) {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(slice);
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<SliceInFlight>> slices_;  // every slice
  std::vector<SliceInFlight*> free_;                    // those not in flight
};

// How the pipeline stopped short of the product's end, if it did.
struct Stop {
  int read_status = 0;   // not 0: a slice could not be read, with this status of the reader's
  SliceFault read_fault;  // and what was wrong with it
  int exit_status = -1;  // not -1: an epoch called for the end of the process with this status
};

// Fills the epochs of `slice` into the chunks of `diffs` they lie in, noting
// each chunk and its number of them; on the slice's thread.
void fill_diffs(DiffsFile& diffs, SliceInFlight* slice) {
  slice->diffs_filled.clear();
  const std::size_t first = slice->product.first;
  for (std::size_t k = 0; k < slice->outcomes.size(); ++k) {
    const std::size_t epoch = first + k;
    if (slice->diffs_filled.empty() || epoch >= slice->diffs_filled.back().first->first +
                                                   slice->diffs_filled.back().first->count) {
      slice->diffs_filled.emplace_back(diffs.chunk_of(epoch), 0);
    }
    diffs.fill(slice->diffs_filled.back().first, epoch, slice->outcomes[k], slice->differences[k]);
    ++slice->diffs_filled.back().second;
  }
}

// What the compared epochs of `slice` add to the estimates and, when not
// null, to `signatures` (their sums by seconds), for stage 4 to add in
// slice order; formed on the slice's thread.
void gather_summary_terms(const SignatureAccumulator* signatures, SliceInFlight* slice) {
  slice->estimate_terms.clear();
  DifferenceEstimates::EstimateTerms terms;
  for (const EpochDifferences& e : slice->differences) {
    if (DifferenceEstimates::terms_of(e, &terms)) slice->estimate_terms.push_back(terms);
  }
  if (signatures != nullptr) signatures->reduce(slice->signature_terms, &slice->signature_sums);
}

// "TAI a = DATE to TAI b = DATE" for the span [first, last] (TAI s).
std::string span_text(double first, double last) { return tai_text(first) + " to " + tai_text(last); }

// Says on standard error that no epoch of the product's `product_epochs` was
// compared, with the count of each reason and both spans (`product_span`:
// span_text of its epochs, or empty for none): the final line, with its RMS
// of zero, would otherwise read as a perfect result.
void write_nothing_compared(std::size_t product_epochs, const EpochCounts& counts, const std::string& product_span,
                            const OrbitView& orbit) {
  const std::string orbit_span =
      orbit.n > 0 ? span_text(tai_from_gps(orbit.t[0]), tai_from_gps(orbit.t[orbit.n - 1])) : "no records";
  std::fprintf(stderr,
               "WARNING: No epoch was compared: product epochs %zu, before the orbit %llu, after the orbit %llu, "
               "orbit gap %llu, interpolation failed %llu, altitude missing %llu; product %s, orbit %s\n",
               product_epochs, static_cast<unsigned long long>(counts.before_orbit),
               static_cast<unsigned long long>(counts.after_orbit), static_cast<unsigned long long>(counts.orbit_gap),
               static_cast<unsigned long long>(counts.interpolation_failed),
               static_cast<unsigned long long>(counts.altitude_missing),
               product_span.empty() ? "no epochs" : product_span.c_str(), orbit_span.c_str());
}

}  // namespace

int interpPosVekToncfile(const char* path, const OrbitTable& table, RunSummary* summary,
                         const ComparisonSettings& settings, DiffsFile* diffs) {
  const OrbitView orbit = table.view();
  Totals totals;
  std::size_t product_epochs = 0;
  std::string product_span;  // span_text of the product's epochs, when nothing was compared
  if (summary != nullptr) {
    *summary = RunSummary{};
    totals.differences = &summary->differences;
  }
  {
    ProductReader reader(path, settings.product);
    const ProductHeader& header = reader.header();
    const SatelliteIdentity product_satellite = check_product_satellite(settings.satellite, path, header.mission);
    if (summary != nullptr) {
      if (settings.signatures) summary->signatures.emplace(SignatureSettings{.rounded_epochs = true});
      summary->product_satellite = product_satellite;
      summary->orbit_satellite = settings.satellite.orbit;
      summary->semi_major_axis = header.ellipsoid.semi_major_axis;
      summary->flattening = header.ellipsoid.flattening;
      summary->ellipsoid_source = ellipsoid_source_name(header.ellipsoid_source);
      summary->ellipsoid_name = header.ellipsoid.name != nullptr ? header.ellipsoid.name : "";
      summary->product_epochs = header.count;
      summary->product = {path,           header.layout->name, header.rate_hz, time_scale_name(header.layout->time_scale),
                          header.mission, header.has_ssha};
    }
    product_epochs = header.count;
    if (header.replaced_ellipsoid) {
      std::fprintf(stderr, "WARNING: The ellipsoid of -ellipsoid (%s) replaces the one the product states (%s)\n",
                  ellipsoid_figures(header.ellipsoid.semi_major_axis, header.ellipsoid.flattening).c_str(),
                  ellipsoid_figures(header.replaced_ellipsoid->semi_major_axis, header.replaced_ellipsoid->flattening).c_str());
    }
    if (diffs != nullptr) diffs->begin(header);
    // The estimates and the -diffs file take each epoch's differences.
    const bool with_differences = summary != nullptr;
    SignatureAccumulator* signatures = summary != nullptr && summary->signatures ? &*summary->signatures : nullptr;
    const OrbitGapCheck gaps(orbit);

    std::size_t per_slice = settings.slice_epochs > 0 ? settings.slice_epochs
                                                      : slice_epochs(reader.chunk_epochs(), kDefaultSliceEpochs);
    // The threads asked for, but no more than one per kMinSlicesPerThread
    // slices of the tool's own length (a small product runs on this thread
    // alone), or one per slice of a length given for testing (so that a
    // test's small product still goes through the threads).
    const std::size_t slices = std::max<std::size_t>((header.count + per_slice - 1) / per_slice, 1);
    const std::size_t slices_per_thread = settings.slice_epochs > 0 ? 1 : kMinSlicesPerThread;
    const std::size_t threads = std::min(static_cast<std::size_t>(std::max(settings.threads, 1)),
                                         std::max<std::size_t>(slices / slices_per_thread, 1));
    const std::size_t in_flight = slices_in_flight(threads, diffs != nullptr);
    // The slices shorten as the threads grow, so that the epochs in flight stay within epochs_in_flight.
    const std::size_t most_in_flight = epochs_in_flight(with_differences);
    if (settings.slice_epochs == 0 && in_flight * per_slice > most_in_flight) {
      per_slice = slice_epochs(reader.chunk_epochs(), std::max<std::size_t>(most_in_flight / in_flight, 1));
    }
    reader.cache_for_slices(per_slice);
    SlicePool pool(in_flight, per_slice * kReportBytesPerEpoch);
    std::mutex reading;                  // held by stage 1
    std::size_t next_epoch = 0;          // stage 1 only
    bool read_failed = false;            // stage 1 only
    std::atomic<bool> stopping = false;  // set by stages 3 and 7, read by stages 1 to 3
    std::mutex writing;                  // held by stage 3, and by this thread after the pipeline
    Stop stop;                           // stage 3 only, then read after the pipeline
    std::mutex estimating;               // held by stage 4, and by this thread after the pipeline
    std::mutex signing;                  // held by stage 5, and by this thread after the pipeline
    std::mutex storing;                  // held by stage 7, and by this thread after the pipeline
    bool diffs_failed = false;           // stage 7 only: a chunk of the -diffs file could not be written
    OrderedChunks compressed_chunks;     // stage 7 only: the -diffs file's chunks compressed, to be written

    // The next slice read, or null when there is none to read.
    const auto read = [&]() -> SliceInFlight* {
      std::lock_guard<std::mutex> lock(reading);
      if (read_failed || next_epoch >= header.count || stopping.load(std::memory_order_relaxed)) return nullptr;
      SliceInFlight* slice = pool.take();
      const std::size_t count = std::min(per_slice, header.count - next_epoch);
      {
        // The -diffs file may be written meanwhile, on another thread.
        const std::lock_guard<std::mutex> library(netcdf_mutex());
        slice->read_status =
            reader.read_stored(next_epoch, count, &slice->stored, slice->product.resize(next_epoch, count));
      }
      read_failed = slice->read_status != 0;
      next_epoch += count;
      slice->hand_on();
      return slice;
    };
    const auto compare = [&](SliceInFlight* slice) -> SliceInFlight* {
      slice->take_over();
      if (!stopping.load(std::memory_order_relaxed)) {
        // The stored chunks are decoded here, outside the library's lock.
        slice->read_status = reader.finish(&slice->stored, slice->product.values());
        if (slice->read_status == 0) {
          compare_slice(header, orbit, gaps, slice, with_differences, signatures != nullptr);
          if (summary != nullptr) gather_summary_terms(signatures, slice);
          if (diffs != nullptr) fill_diffs(*diffs, slice);
        }
      }
      slice->hand_on();
      return slice;
    };
    const auto write = [&](SliceInFlight* slice) -> SliceInFlight* {
      std::lock_guard<std::mutex> lock(writing);
      slice->take_over();
      if (stop.read_status == 0 && stop.exit_status < 0 && !stopping.load(std::memory_order_relaxed)) {
        if (slice->read_status != 0) {
          stop.read_status = slice->read_status;
          stop.read_fault = slice->stored.fault;
        } else {
          if (!slice->diagnostics.empty()) std::fwrite(slice->diagnostics.data(), 1, slice->diagnostics.size(), stderr);
          stdout_write(slice->report.data(), slice->report.size());
          for (const EpochOutcome& outcome : slice->outcomes) totals.add(outcome);
          for (const auto& [chunk, epochs] : slice->diffs_filled) {
            if (std::unique_ptr<DiffsChunk> done = diffs->filled(chunk, epochs)) {
              slice->diffs_chunks.push_back(std::move(done));
            }
          }
          slice->written = true;
          stop.exit_status = slice->exit_status;
        }
        if (stop.read_status != 0 || stop.exit_status >= 0) stopping.store(true, std::memory_order_relaxed);
      }
      slice->hand_on();
      return slice;
    };
    const auto estimate = [&](SliceInFlight* slice) -> SliceInFlight* {
      std::lock_guard<std::mutex> lock(estimating);
      slice->take_over();
      if (slice->written && summary != nullptr) {
        for (const DifferenceEstimates::EstimateTerms& terms : slice->estimate_terms) summary->estimates.add(terms);
      }
      slice->hand_on();
      return slice;
    };
    const auto sign = [&](SliceInFlight* slice) -> SliceInFlight* {
      std::lock_guard<std::mutex> lock(signing);
      slice->take_over();
      if (slice->written && signatures != nullptr) signatures->merge(slice->signature_sums);
      slice->written = false;
      slice->hand_on();
      return slice;
    };
    const auto compress = [&](SliceInFlight* slice) -> SliceInFlight* {
      slice->take_over();
      for (const std::unique_ptr<DiffsChunk>& chunk : slice->diffs_chunks) {
        compress_chunk(*diffs, chunk.get(), threads > 1);
      }
      slice->hand_on();
      return slice;
    };
    const auto store = [&](SliceInFlight* slice) {
      std::lock_guard<std::mutex> lock(storing);
      slice->take_over();
      for (std::unique_ptr<DiffsChunk>& chunk : slice->diffs_chunks) compressed_chunks.add(std::move(chunk));
      slice->diffs_chunks.clear();
      pool.give_back(slice);
      while (std::unique_ptr<DiffsChunk> chunk = compressed_chunks.next()) {
        if (!diffs_failed && !diffs->write(std::move(chunk))) {
          diffs_failed = true;
          stopping.store(true, std::memory_order_relaxed);
        }
      }
    };

    if (threads == 1) {
      while (SliceInFlight* slice = read()) store(compress(sign(estimate(write(compare(slice))))));
    } else {
      // Waits, when it goes, for the worker threads to end: the process may
      // end right after the pipeline, and is then left with one thread.
      tbb::task_scheduler_handle scheduler{tbb::attach{}};
      {
        // Threads beyond the machine's processors are allowed when asked for
        // (the default never asks for them).
        tbb::global_control parallelism(tbb::global_control::max_allowed_parallelism, threads);
        tbb::task_arena arena(static_cast<int>(threads));
        arena.execute([&] {
          const auto read_or_stop = [&](tbb::flow_control& control) -> SliceInFlight* {
            SliceInFlight* slice = read();
            if (slice == nullptr) control.stop();
            return slice;
          };
          tbb::parallel_pipeline(
              in_flight, tbb::make_filter<void, SliceInFlight*>(tbb::filter_mode::serial_in_order, read_or_stop) &
                             tbb::make_filter<SliceInFlight*, SliceInFlight*>(tbb::filter_mode::parallel, compare) &
                             tbb::make_filter<SliceInFlight*, SliceInFlight*>(tbb::filter_mode::serial_in_order,
                                                                              write) &
                             tbb::make_filter<SliceInFlight*, SliceInFlight*>(tbb::filter_mode::serial_in_order,
                                                                              estimate) &
                             tbb::make_filter<SliceInFlight*, SliceInFlight*>(tbb::filter_mode::serial_in_order,
                                                                              sign) &
                             tbb::make_filter<SliceInFlight*, SliceInFlight*>(tbb::filter_mode::parallel, compress) &
                             tbb::make_filter<SliceInFlight*, void>(tbb::filter_mode::serial_out_of_order, store));
        });
      }
      // A scheduler still in use elsewhere is left running: nothing is lost but the wait.
      static_cast<void>(tbb::finalize(scheduler, std::nothrow));
    }

    // The stages' last work, done on other threads, is this thread's to read.
    {
      const std::lock_guard<std::mutex> read_lock(reading);
      const std::lock_guard<std::mutex> write_lock(writing);
      const std::lock_guard<std::mutex> estimate_lock(estimating);
      const std::lock_guard<std::mutex> sign_lock(signing);
      const std::lock_guard<std::mutex> store_lock(storing);
    }
    if (stop.read_status != 0) reader.fail(stop.read_status, stop.read_fault);
    if (stop.exit_status >= 0) exit_process(stop.exit_status);
    if (diffs_failed) diffs->fail_written();
    if (totals.compared == 0.0 && header.count > 0) {
      // Nothing was compared: the product's span, for the warning.
      double first = 0.0;
      double last = 0.0;
      const std::lock_guard<std::mutex> library(netcdf_mutex());
      int status = reader.read_epochs(0, 1, &first);
      if (status == 0) status = reader.read_epochs(header.count - 1, 1, &last);
      if (status != 0) reader.fail(status);
      product_span = span_text(first, last);
    }
    reader.close();
  }
  // The rows leave their buffer before the final line goes through stdio.
  const bool rows_written = stdout_flush();
  const double rms = totals.compared > 0.0 ? std::sqrt(totals.sum_squares / totals.compared) : 0.0;
  std::printf("*** SUCCESS interpolating netCDF file. RMS of orbit difference = %f mm!\n", rms * kMillimetresPerMetre);

  // A report that did not reach its reader (a full disk, a closed pipe) must
  // not end in success.
  if (!rows_written || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("ERROR: Could not write the report\n", stderr);
    exit_process(kExitFailure);
  }
  // The final line reads as a perfect result when nothing was compared.
  if (totals.compared == 0.0) write_nothing_compared(product_epochs, totals.counts, product_span, orbit);
  // A comparison whose differences no orbit error explains is no check.
  const bool beyond = totals.compared > 0.0 && beyond_orbit_error(rms);
  if (beyond) warn_beyond_orbit_error(rms);
  if (summary != nullptr) {
    summary->counts = totals.counts;
    summary->rms_mm = rms * kMillimetresPerMetre;
  }
  if (totals.compared == 0.0) return kExitNothingCompared;
  return beyond ? kExitBeyondOrbitError : kExitSuccess;
}
