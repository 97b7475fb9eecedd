#include "product/product_slices.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "io/ordered_pipeline.hpp"
#include "product/netcdf_lock.hpp"

namespace {

// One slice in flight: its values, and its chunks as stored until decoded.
struct SliceAtPlace {
  ProductSlice values;
  StoredSlice stored;
  int status = 0;  // the reading's, then the decoding's: not 0, the slice could not be read
};

}  // namespace

std::size_t product_slices_in_flight(std::size_t threads) { return threads <= 1 ? 1 : threads + 1; }

void read_product_slices(ProductReader& reader, std::size_t slice_epochs, std::size_t threads,
                         const ProductSliceStep& work, const ProductSliceStep& take) {
  const std::size_t total = reader.header().count;
  // No more threads than slices: a short product is read on this thread alone.
  threads = std::clamp<std::size_t>((total + slice_epochs - 1) / slice_epochs, 1, std::max<std::size_t>(threads, 1));
  std::vector<SliceAtPlace> slices(product_slices_in_flight(threads));
  reader.cache_for_slices(slice_epochs);
  std::size_t next_epoch = 0;  // the first stage's
  bool stopped = false;        // the first stage's: a slice could not be read
  // The last stage's: a slice that could not be read was reached (the first
  // stage reads it to stop early, in any order).
  std::atomic<bool> failed = false;
  int fail_status = 0;
  SliceFault fault;
  run_ordered_pipeline(
      threads, slices.size(),
      [&](std::size_t place) {
        if (stopped || failed.load(std::memory_order_relaxed) || next_epoch >= total) return false;
        SliceAtPlace& slice = slices[place];
        const std::size_t count = std::min(slice_epochs, total - next_epoch);
        {
          // Other threads may call into the library meanwhile (a -diffs file).
          const std::lock_guard<std::mutex> library(netcdf_mutex());
          slice.status = reader.read_stored(next_epoch, count, &slice.stored, slice.values.resize(next_epoch, count));
        }
        stopped = slice.status != 0;
        next_epoch += count;
        return true;
      },
      [&](std::size_t place) {
        SliceAtPlace& slice = slices[place];
        if (slice.status == 0) slice.status = reader.finish(&slice.stored, slice.values.values());
        if (slice.status == 0) work(place, slice.values);
      },
      [&](std::size_t place) {
        const SliceAtPlace& slice = slices[place];
        if (failed.load(std::memory_order_relaxed)) return;
        if (slice.status != 0) {
          failed.store(true, std::memory_order_relaxed);
          fail_status = slice.status;
          fault = slice.stored.fault;
          return;
        }
        take(place, slice.values);
      });
  if (failed.load(std::memory_order_relaxed)) reader.fail(fail_status, fault);
}
