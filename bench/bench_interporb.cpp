// Cost of interporb per epoch: a one-day orbit table at 10 s (8640 records)
// of a 7700 km inclined circular orbit seen from the rotating Earth,
// interpolated at consecutive 20 Hz epochs as a product step walks it.
//
// Run: build-bench/bench/bench_interporb (see bench/CMakeLists.txt).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "earth/earth_rotation.hpp"
#include "numerics/interporb.hpp"

namespace {

constexpr std::int32_t kRecords = 8640;          // one day at 10 s
constexpr double kStep = 10.0;                   // s between orbit records
constexpr double kFirstEpoch = 8.0e8;            // s, a GPS epoch of 2025
constexpr double kProductRate = 20.0;            // Hz
constexpr double kRadius = 7.7e6;                // m
constexpr double kMeanMotion = 9.3400e-4;        // rad/s, about sqrt(GM / kRadius^3)
constexpr double kInclination = 1.7104226669544429;  // rad, 98 degrees
constexpr Ellipsoid kWgs84{6378137.0, 1.0 / 298.257223563};  // m, dimensionless
constexpr double kHole = 7200.0;                 // s, the hole of the gapped table

struct OrbitTable {
  std::vector<double> t, x, y, z;
  OrbitView view() const { return {t.data(), x.data(), y.data(), z.data(), kRecords}; }
};

// The orbit at epochs from kFirstEpoch, kStep apart; from record `hole_at`
// on, every epoch is kHole later (no hole when hole_at >= kRecords).
OrbitTable make_table(std::int32_t hole_at) {
  OrbitTable table;
  for (std::int32_t i = 0; i < kRecords; ++i) {
    const double elapsed = kStep * i + (i >= hole_at ? kHole : 0.0);
    const double u = kMeanMotion * elapsed;
    const double xi = kRadius * std::cos(u);
    const double yi = kRadius * std::sin(u) * std::cos(kInclination);
    const double c = std::cos(kEarthRotationRadPerS * elapsed);
    const double s = std::sin(kEarthRotationRadPerS * elapsed);
    table.t.push_back(kFirstEpoch + elapsed);
    table.x.push_back(xi * c + yi * s);
    table.y.push_back(-xi * s + yi * c);
    table.z.push_back(kRadius * std::sin(u) * std::sin(kInclination));
  }
  return table;
}

// Epochs advance at 20 Hz through [first, last] of the table, restarting at
// the beginning; `skip_from`..`skip_to` (a hole) is jumped over. With
// `velocity` false, interporb is called as the product step calls it.
void run(benchmark::State& state, const OrbitTable& table, double skip_from, double skip_to,
         bool velocity = true) {
  double xyz[3];
  double llh[3];
  double vel_out[3];
  double* const vel = velocity ? vel_out : nullptr;
  const double first = table.t.front();
  const double last = table.t.back();
  double t = first;
  for (auto _ : state) {
    const int status = interporb(xyz, llh, vel, table.view(), t, kWgs84);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(llh);
    benchmark::DoNotOptimize(vel_out);
    t += 1.0 / kProductRate;
    if (t > skip_from && t < skip_to) {
      t = skip_to;
    }
    if (t > last) {
      t = first;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_interporb(benchmark::State& state) {
  static const OrbitTable table = make_table(kRecords);
  run(state, table, 0.0, 0.0);
}

// The same without the velocity, which the report does not show.
void BM_interporb_without_velocity(benchmark::State& state) {
  static const OrbitTable table = make_table(kRecords);
  run(state, table, 0.0, 0.0, false);
}

// The same with a two-hour hole in the middle of the table: the interval
// estimate is then off by up to 720 records everywhere, and the epochs skip
// the hole (where no orbit exists) as the product step's gap check does.
void BM_interporb_gapped_table(benchmark::State& state) {
  static const OrbitTable table = make_table(kRecords / 2);
  const double hole_start = table.t[kRecords / 2 - 1];
  const double hole_end = table.t[kRecords / 2];
  run(state, table, hole_start - 40.0, hole_end + 40.0);  // also clear of windows straddling it
}

// Epochs in random order: consecutive calls share no window, so every call
// forms its weights from scratch (the 20 Hz runs above mostly reuse them).
void BM_interporb_random_epochs(benchmark::State& state) {
  static const OrbitTable table = make_table(kRecords);
  std::vector<double> epochs(4096);
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (double& t : epochs) {
    t = table.t.front() + (table.t.back() - table.t.front()) * unit(rng);
  }
  double xyz[3];
  double llh[3];
  double vel[3];
  std::size_t next = 0;
  for (auto _ : state) {
    const int status = interporb(xyz, llh, vel, table.view(), epochs[next], kWgs84);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(llh);
    benchmark::DoNotOptimize(vel);
    next = (next + 1) % epochs.size();
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_interporb);
BENCHMARK(BM_interporb_without_velocity);
BENCHMARK(BM_interporb_gapped_table);
BENCHMARK(BM_interporb_random_epochs);
