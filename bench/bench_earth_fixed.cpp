// Cost of an inertial orbit turned Earth-fixed (turn_earth_fixed) on 1 and 4
// threads: one day at 10 s (8640 samples) in EME2000, with a daily Earth
// orientation table around it; and of reading the real 14 C04 series
// (1962 to 2022) where Debian's python3-astropy has it.
//
// Run: build-bench/bench/bench_earth_fixed (see bench/CMakeLists.txt).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "earth/earth_orientation.hpp"
#include "earth/earth_orientation_file.hpp"
#include "orbit/earth_fixed_orbit.hpp"
#include "time/leap_seconds.hpp"

namespace {

constexpr std::int32_t kRecords = 8640;    // one day at 10 s
constexpr double kStep = 10.0;             // s between orbit records
constexpr double kFirstEpoch = 8.0e8;      // s, a GPS epoch of 2025
constexpr double kRadius = 7.7e6;          // m
constexpr double kMeanMotion = 9.3400e-4;  // rad/s
constexpr double kDay = 86400.0;           // s
constexpr int kEopDays = 5;                // daily values from a day before the orbit to two after it
const char* const kRealC04 = "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now";

OrbitTable inertial_orbit() {
  OrbitTable orbit;
  for (std::int32_t i = 0; i < kRecords; ++i) {
    const double u = kMeanMotion * kStep * i;
    orbit.append(kFirstEpoch + kStep * i, kRadius * std::cos(u), kRadius * std::sin(u) * 0.6,
                 kRadius * std::sin(u) * 0.8);
  }
  return orbit;
}

EarthOrientationTable daily_table() {
  EarthOrientationTable table;
  table.path = "daily";
  for (int d = 0; d < kEopDays; ++d) {
    table.append(kFirstEpoch - kDay + d * kDay, -37.1 + 1e-3 * d, 0.1 + 1e-3 * d, 0.3 - 1e-3 * d, 1e-4, -1e-4);
  }
  return table;
}

void BM_TurnEarthFixed(benchmark::State& state) {
  const OrbitTable inertial = inertial_orbit();
  const EarthOrientationTable eop = daily_table();
  OrbitTable orbit;
  std::string fault;
  for (auto _ : state) {
    state.PauseTiming();
    orbit = inertial;
    state.ResumeTiming();
    if (!turn_earth_fixed(&orbit, ReferenceFrame::kEme2000, "bench", eop, static_cast<int>(state.range(0)), &fault)) state.SkipWithError(fault.c_str());
    benchmark::DoNotOptimize(orbit.x.data());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_TurnEarthFixed)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadRealC04(benchmark::State& state) {
  if (!std::filesystem::exists(kRealC04)) {
    state.SkipWithError("the real 14 C04 series (python3-astropy) is absent");
    return;
  }
  EarthOrientationTable table;
  std::string fault;
  for (auto _ : state) {
    if (!read_earth_orientation_file(kRealC04, builtin_leap_seconds(), &table, &fault)) state.SkipWithError(fault.c_str());
    benchmark::DoNotOptimize(table.t.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(table.size()));
}
BENCHMARK(BM_ReadRealC04)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
