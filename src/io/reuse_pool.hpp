// Objects kept for reuse by whichever thread needs one next.
#pragma once

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// A pool of objects that are costly to make or large (an encoder's state,
// scratch buffers), shared by threads: it holds as many as were ever in use
// at once, not one for every thread that ever used one, as thread-local
// objects would on a machine of many processors. Thread-safe.
template <typename T, typename Delete = std::default_delete<T>>
class ReusePool {
 public:
  using Pointer = std::unique_ptr<T, Delete>;

  // An object for the caller alone until given back: one kept, or else the
  // one `make()` returns (null when it fails, which the caller must handle).
  template <typename Make>
  Pointer take(Make make) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!kept_.empty()) {
        Pointer object = std::move(kept_.back());
        kept_.pop_back();
        return object;
      }
    }
    return make();
  }

  // Keeps `object` (not null) for the next take().
  void give_back(Pointer object) {
    const std::lock_guard<std::mutex> lock(mutex_);
    kept_.push_back(std::move(object));
  }

 private:
  std::mutex mutex_;
  std::vector<Pointer> kept_;
};
