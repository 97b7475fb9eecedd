// What the orbit-reading benchmarks share: a scratch folder for the files
// they write, the timing of one reader or of a format's reader through the
// format table, and a main that sends the readers'
// success lines (standard output) to /dev/null and the figures to standard
// error.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "orbit/orbit_format.hpp"
#include "orbit/orbit_table.hpp"

// A new folder quelmar-bench-`name`-PID in the temporary directory.
inline std::filesystem::path make_data_dir(const std::string& name) {
  std::filesystem::path d =
      std::filesystem::temp_directory_path() / ("quelmar-bench-" + name + "-" + std::to_string(getpid()));
  std::filesystem::create_directories(d);
  return d;
}

// Times `read(&orbit)`, a reader of the orbit table returning its status, on
// one table that each iteration refills; counts the records read.
template <typename Read>
void time_reading(benchmark::State& state, Read read) {
  OrbitTable orbit;
  for (auto _ : state) {
    if (read(&orbit) != 0) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(orbit.t.data());
  }
  state.counters["records"] = orbit.size();
}

// Times the reader of the orbit format whose json_name is `json_name`
// (OrbitFormat::read) on the file `path`, the satellite `satellite` of it
// (null: the format's default), as time_reading does.
inline void time_format_reading(benchmark::State& state, const char* json_name, const std::string& path,
                                const char* satellite = nullptr) {
  const OrbitFormat* format = orbit_format_of_json_name(json_name);
  if (format == nullptr) {
    state.SkipWithError("no such orbit format");
    return;
  }
  time_reading(state, [&](OrbitTable* orbit) {
    OrbitFacts facts;
    return format->read(orbit, path.c_str(), OrbitRequest{satellite}, &facts);
  });
}

// The benchmark program's main: runs the benchmarks the command line asks
// for, then removes `data_dir`. Returns the exit status.
inline int run_benchmarks(int argc, char** argv, const std::filesystem::path& data_dir) {
  std::fflush(stdout);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDOUT_FILENO);
  ::close(null);
  benchmark::Initialize(&argc, argv);
  // Colours only on a terminal: the figures are also read by bench/run.sh.
  benchmark::ConsoleReporter reporter(isatty(STDERR_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                            : benchmark::ConsoleReporter::OO_Tabular);
  reporter.SetOutputStream(&std::cerr);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::filesystem::remove_all(data_dir);
  return 0;
}
