// Reading the real ISS ephemeris of ../shared/data/orbits (5 822 state
// vectors over 15 days, irregular steps) as a CCSDS orbit ephemeris message:
// the KVN form (0.8 MB), the same gzip-compressed, and the XML form (3.1 MB).
// The reader's success lines go to /dev/null, the figures to standard error.
// A benchmark whose file is not there is skipped with a message.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "orbit_bench.hpp"

namespace {

std::filesystem::path data_dir() {
  static const std::filesystem::path dir = make_data_dir("oem");
  return dir;
}

// The real file of the form `form` (0 KVN, 1 KVN gzip-compressed here, 2
// XML); empty when it is not there.
std::string iss_file(int form) {
  const std::filesystem::path real =
      std::filesystem::path(QUELMAR_REAL_ORBITS) / (form == 2 ? "ISS.OEM_J2K_EPH_20240216.xml" : "ISS.OEM_J2K_EPH_20240216.txt");
  if (!std::filesystem::exists(real)) return "";
  if (form != 1) return real.string();
  const std::filesystem::path packed = data_dir() / "iss.oem.gz";
  if (!std::filesystem::exists(packed) &&
      std::system(("gzip -c " + real.string() + " > " + packed.string()).c_str()) != 0)
    return "";
  return packed.string();
}

void BM_ReadOem(benchmark::State& state) {
  const std::string path = iss_file(static_cast<int>(state.range(0)));
  if (path.empty()) {
    state.SkipWithError("the real ISS ephemeris is not in " QUELMAR_REAL_ORBITS);
    return;
  }
  time_format_reading(state, "oem", path);
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

BENCHMARK(BM_ReadOem)->ArgName("form")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, data_dir()); }
