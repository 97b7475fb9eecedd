#include "orbit/earth_fixed_orbit.hpp"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include <atomic>
#include <cstdint>

#include "earth/celestial_to_terrestrial.hpp"

namespace {

// Samples one task rotates: some 3 ms of work (each sample's precession and
// nutation series cost about 22 us, bench_earth_fixed), so that scheduling
// costs little.
constexpr std::int32_t kGrain = 128;

// Whether `eop` can be interpolated at `epoch` (earth_orientation_at's
// conditions; false for a NaN).
bool covered(const EarthOrientationTable& eop, double epoch) {
  return eop.size() >= kEarthOrientationPoints && epoch >= eop.t.front() && epoch <= eop.t.back();
}

}  // namespace

bool turn_earth_fixed(OrbitTable* orbit, ReferenceFrame frame, const char* path, const EarthOrientationTable& eop,
                      int threads, std::string* fault) {
  if (frame == ReferenceFrame::kEarthFixed) return true;
  const std::int32_t n = orbit->size();
  std::int32_t end = 0;
  while (end < n && covered(eop, orbit->t[end])) ++end;
  const Rotation to_gcrs = celestial_frame_to_gcrs(frame);
  // Each sample is rotated by the same operations whatever thread takes it:
  // the result does not depend on the number of threads. The order of the
  // samples' writes and reads between this thread and the
  // tasks, stated in atomics of quelmar's own: the scheduler that orders them
  // is outside what ThreadSanitizer sees (tests/tsan.supp). The tasks acquire
  // the table as this thread released it, and release their samples, which
  // this thread acquires after the last of them.
  std::atomic<std::int32_t> handoffs{0};
  handoffs.store(0, std::memory_order_release);
  const auto rotate_range = [&](const tbb::blocked_range<std::int32_t>& range) {
    static_cast<void>(handoffs.load(std::memory_order_acquire));
    for (std::int32_t i = range.begin(); i != range.end(); ++i) {
      EarthOrientation eo;
      std::string unused;
      static_cast<void>(earth_orientation_at(eop, orbit->t[i], &eo, &unused));  // covered: cannot fail
      const Rotation to_itrs = composed(celestial_to_terrestrial(orbit->t[i], eo), to_gcrs);
      const double inertial[3] = {orbit->x[i], orbit->y[i], orbit->z[i]};
      double fixed[3];
      rotate(to_itrs, inertial, fixed);
      orbit->x[i] = fixed[0];
      orbit->y[i] = fixed[1];
      orbit->z[i] = fixed[2];
    }
    handoffs.fetch_add(1, std::memory_order_release);
  };
  tbb::task_arena arena(threads > 0 ? threads : 1);
  // Ranges of kGrain samples at most, split as they are (the comparison's
  // partitioner too): no range is re-split when another thread steals it.
  arena.execute([&] {
    tbb::parallel_for(tbb::blocked_range<std::int32_t>(0, end, kGrain), rotate_range, tbb::simple_partitioner());
  });
  static_cast<void>(handoffs.load(std::memory_order_acquire));
  if (end == n) return true;
  EarthOrientation eo;
  std::string outside;
  static_cast<void>(earth_orientation_at(eop, orbit->t[end], &eo, &outside));
  *fault = "Record " + std::to_string(end + 1) + " of the orbit file " + path + ": " + outside;
  return false;
}
