// Reading a 26-hour EOF orbit (9 400 records at 10 s, the size of a precise
// orbit file: some 4.4 MB of XML) against comparing a 1 Hz product of the
// same span with that orbit (93 990 epochs). quelmar-samplegen writes the
// orbit (pos_vek) and the product; the EOF file is written from the pos_vek
// records in the layout of the real files (TAI, UTC, UT1, orbit number,
// position, velocity and quality per record), plain and gzip-compressed.
// The readers' success lines and the report go to /dev/null, the figures to
// standard error.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "io/available_cpus.hpp"
#include "orbit/eof_reader.hpp"
#include "orbit/orbit_table.hpp"
#include "orbit/readposvekfile.hpp"
#include "orbit_bench.hpp"
#include "report/interpPosVekToncfile.hpp"
#include "time/civil_date.hpp"
#include "time/time_constants.hpp"

namespace {

constexpr int kOrbitDurationS = 93990;  // 9 400 records at 10 s, 26.1 hours
constexpr std::int64_t kTaiMinusUtc2024 = 37;

std::filesystem::path data_dir() {
  static const std::filesystem::path dir = make_data_dir("eof");
  return dir;
}

// quelmar-samplegen's orbit.pos and product.nc, made once.
void generate() {
  static const bool done = [] {
    const std::string command = std::string(QUELMAR_SAMPLEGEN) + " --orbit-duration " +
                                std::to_string(kOrbitDurationS) + " --rate 1 --orbit " +
                                (data_dir() / "orbit.pos").string() + " --product " +
                                (data_dir() / "product.nc").string() + " > /dev/null";
    if (std::system(command.c_str()) != 0) {
      std::cerr << "quelmar-samplegen failed\n";
      std::exit(1);
    }
    return true;
  }();
  (void)done;
}

std::string calendar(const char* scale, std::int64_t seconds_from_1970) {
  const CivilDate d = civil_from_days(seconds_from_1970 / kSecondsPerDay);
  char text[64];
  std::snprintf(text, sizeof text, "%s=%04d-%02d-%02dT%02d:%02d:%02d.000000", scale, static_cast<int>(d.year), d.month,
                d.day, static_cast<int>(seconds_from_1970 % kSecondsPerDay / kSecondsPerHour),
                static_cast<int>(seconds_from_1970 % kSecondsPerHour / kSecondsPerMinute),
                static_cast<int>(seconds_from_1970 % kSecondsPerMinute));
  return text;
}

// The pos_vek orbit as an EOF file; gzip-compressed too when `gzip`.
std::string write_eof(bool gzip) {
  generate();
  const std::string path = (data_dir() / "orbit.EOF").string();
  static const bool written = [&] {
    std::ifstream in(data_dir() / "orbit.pos");
    std::ostringstream records;
    std::string date, time, fraction;
    std::int64_t gps;
    double x, y, z;
    std::int64_t count = 0;
    const std::int64_t origin = kOrbitOriginAfter1970;
    char line[512];
    while (in >> date >> time >> gps >> fraction >> x >> y >> z) {
      const std::int64_t s = gps + origin;
      std::snprintf(line, sizeof line,
                    "    <OSV>\n      <TAI>%s</TAI>\n      <UTC>%s</UTC>\n      <UT1>%s</UT1>\n"
                    "      <Absolute_Orbit>+%lld</Absolute_Orbit>\n"
                    "      <X unit=\"m\">%.6f</X>\n      <Y unit=\"m\">%.6f</Y>\n      <Z unit=\"m\">%.6f</Z>\n"
                    "      <VX unit=\"m/s\">%.6f</VX>\n      <VY unit=\"m/s\">%.6f</VY>\n      <VZ unit=\"m/s\">%.6f</VZ>\n"
                    "      <Quality>NOMINAL</Quality>\n    </OSV>\n",
                    calendar("TAI", s + kTaiMinusGps).c_str(),
                    calendar("UTC", s + kTaiMinusGps - kTaiMinusUtc2024).c_str(),
                    calendar("UT1", s + kTaiMinusGps - kTaiMinusUtc2024).c_str(),
                    static_cast<long long>(40000 + count / 600), x * 1e3, y * 1e3, z * 1e3, 7e3 * y / 7714.0,
                    -7e3 * x / 7714.0, 1e3 * z / 7714.0);
      records << line;
      ++count;
    }
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n<Earth_Explorer_File>\n"
           "  <Earth_Explorer_Header>\n    <Fixed_Header>\n"
           "      <File_Name>S3X_OPER_AUX_POEORB_BENCH</File_Name>\n      <Mission>Sentinel-3X</Mission>\n"
           "      <File_Type>AUX_POEORB</File_Type>\n    </Fixed_Header>\n    <Variable_Header>\n"
           "      <Ref_Frame>EARTH_FIXED</Ref_Frame>\n      <Time_Reference>UTC</Time_Reference>\n"
           "    </Variable_Header>\n  </Earth_Explorer_Header>\n  <Data_Block type=\"xml\">\n"
           "    <List_of_OSVs count=\""
        << count << "\">\n"
        << records.str() << "    </List_of_OSVs>\n  </Data_Block>\n</Earth_Explorer_File>\n";
    out.close();
    return std::system(("gzip -kf " + path).c_str()) == 0;
  }();
  if (!written) std::exit(1);
  return gzip ? path + ".gz" : path;
}

void BM_ReadEof(benchmark::State& state) {
  const std::string path = write_eof(state.range(0) != 0);
  time_format_reading(state, "eof", path);
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

void BM_ReadPosvek(benchmark::State& state) {
  generate();
  const std::string path = (data_dir() / "orbit.pos").string();
  time_format_reading(state, "posvek", path);
}

// The whole comparison of the product with the orbit table: reading the
// product, interpolating, converting, formatting and writing the report.
// Argument: threads, 0 for the default (the CPUs available).
void BM_CompareProduct(benchmark::State& state) {
  const std::string orbit_path = write_eof(false);
  const std::string product = (data_dir() / "product.nc").string();
  OrbitTable orbit;
  if (readeoffile(&orbit, orbit_path.c_str()) != 0) state.SkipWithError("read failed");
  ComparisonSettings settings;
  settings.threads = state.range(0) != 0 ? static_cast<int>(state.range(0)) : available_cpus();
  for (auto _ : state) {
    if (interpPosVekToncfile(product.c_str(), orbit, nullptr, settings) != 0) state.SkipWithError("compare failed");
    std::fflush(stdout);
  }
  state.counters["threads"] = settings.threads;
}

BENCHMARK(BM_ReadEof)->ArgName("gzip")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPosvek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareProduct)->ArgName("threads")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, data_dir()); }
