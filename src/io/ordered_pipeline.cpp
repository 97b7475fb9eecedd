#include "io/ordered_pipeline.hpp"

#include <tbb/global_control.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

// The places in use, and the order of the stages' work at each: a release
// when a stage is done with a place, an acquire before the next starts on
// it, and a lock around each serial stage. Some tens of nanoseconds an item
// of milliseconds.
class Places {
 public:
  explicit Places(std::size_t places) : handoffs_(std::make_unique<std::atomic<unsigned>[]>(places)) {
    for (std::size_t p = places; p > 0; --p) free_.push_back(p - 1);
  }
  // A free place: the pipeline never has more items in flight than places.
  std::size_t take_free() {
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::size_t place = free_.back();
    free_.pop_back();
    return place;
  }
  void give_back(std::size_t place) {
    const std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(place);
  }
  void hand_on(std::size_t place) { handoffs_[place].fetch_add(1, std::memory_order_release); }
  void take_over(std::size_t place) const { static_cast<void>(handoffs_[place].load(std::memory_order_acquire)); }

 private:
  std::unique_ptr<std::atomic<unsigned>[]> handoffs_;
  std::mutex mutex_;
  std::vector<std::size_t> free_;
};

}  // namespace

void run_ordered_pipeline(std::size_t threads, std::size_t places, const PipelineSource& make,
                          const PipelineStage& work, const PipelineStage& take, const PipelineStage& then) {
  if (threads <= 1) {
    while (make(0)) {
      work(0);
      take(0);
      if (then) then(0);
    }
    return;
  }
  Places in_use(places);
  std::mutex making;  // held by the first stage, and by this thread after the pipeline
  std::mutex taking;  // held by `take`'s stage, and by this thread after the pipeline
  std::mutex ending;  // held by `then`'s stage, and by this thread after the pipeline
  {
    // Waits, when it goes, for the worker threads to end.
    tbb::task_scheduler_handle scheduler{tbb::attach{}};
    {
      // Threads beyond the machine's processors are allowed when asked for.
      tbb::global_control parallelism(tbb::global_control::max_allowed_parallelism, threads);
      tbb::task_arena arena(static_cast<int>(threads));
      arena.execute([&] {
        const auto first = [&](tbb::flow_control& control) -> std::size_t {
          const std::lock_guard<std::mutex> lock(making);
          const std::size_t place = in_use.take_free();
          if (!make(place)) {
            in_use.give_back(place);
            control.stop();
            return 0;
          }
          in_use.hand_on(place);
          return place;
        };
        const auto middle = [&](std::size_t place) -> std::size_t {
          in_use.take_over(place);
          work(place);
          in_use.hand_on(place);
          return place;
        };
        // A serial stage's body: `stage` at the place under `lock`; the
        // pipeline's last stage gives the place back.
        const auto serial = [&in_use](const PipelineStage& stage, std::mutex& lock, bool last) {
          return [&stage, &lock, last, &in_use](std::size_t place) {
            const std::lock_guard<std::mutex> held(lock);
            in_use.take_over(place);
            stage(place);
            if (last) {
              in_use.give_back(place);
            } else {
              in_use.hand_on(place);
            }
            return place;
          };
        };
        const auto end = [](auto body) {
          return tbb::make_filter<std::size_t, void>(tbb::filter_mode::serial_in_order,
                                                     [body](std::size_t place) { static_cast<void>(body(place)); });
        };
        const auto start = tbb::make_filter<void, std::size_t>(tbb::filter_mode::serial_in_order, first) &
                           tbb::make_filter<std::size_t, std::size_t>(tbb::filter_mode::parallel, middle);
        if (!then) {
          tbb::parallel_pipeline(places, start & end(serial(take, taking, true)));
        } else {
          tbb::parallel_pipeline(places, start &
                                             tbb::make_filter<std::size_t, std::size_t>(
                                                 tbb::filter_mode::serial_in_order, serial(take, taking, false)) &
                                             end(serial(then, ending, true)));
        }
      });
    }
    // A scheduler still in use elsewhere is left running: nothing is lost but the wait.
    static_cast<void>(tbb::finalize(scheduler, std::nothrow));
  }
  // The stages' last work, done on other threads, is this thread's to read.
  const std::lock_guard<std::mutex> make_lock(making);
  const std::lock_guard<std::mutex> take_lock(taking);
  const std::lock_guard<std::mutex> end_lock(ending);
}
