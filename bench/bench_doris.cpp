// Reading a ten-day DORIS orbit (14 400 records at 60 s) in each kind of
// DORIS file, an Envisat one (129-byte records, UTC dates) and a CNES
// bulletin (97-byte fixed-width records), plain and gzip-compressed,
// against reading the same records as pos_vek. The files are written here
// along a circular orbit of 7 000 km radius in the layout of the real files
// (tests/fixtures/doris); the positions' values do not change the reading.
// The readers' success lines go to /dev/null, the figures to standard error.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "orbit_bench.hpp"
#include "time/civil_date.hpp"
#include "time/time_constants.hpp"

namespace {

constexpr int kRecords = 14400;          // ten days at 60 s
constexpr std::int64_t kStepS = 60;
constexpr double kRadiusM = 7.0e6;
constexpr double kPeriodS = 6000.0;      // the circle's period
constexpr double kTwoPi = 6.283185307179586;
// 2024-03-01 00:00:00 UTC, the first record, in days after 1970-01-01 and
// after 1950-01-01 (the bulletins' day count); TAI - UTC and TAI - GPS then.
constexpr std::int64_t kFirstDayAfter1970 = 19783;
constexpr std::int64_t kFirstDayAfter1950 = kFirstDayAfter1970 + 7305;
constexpr std::int64_t kTaiMinusUtc2024 = 37;
constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::filesystem::path data_dir() {
  static const std::filesystem::path dir = make_data_dir("doris");
  return dir;
}

void position(int i, double* x, double* y, double* z) {
  const double a = kTwoPi * static_cast<double>(i * kStepS) / kPeriodS;
  *x = kRadiusM * std::cos(a);
  *y = kRadiusM * std::sin(a) * 0.6;
  *z = kRadiusM * std::sin(a) * 0.8;
}

// The header of a file of one orbit data set of `records` of `record_bytes`
// (a CNES bulletin: after its ENTETES data set of one 285-byte line).
std::string header(const char* product, int records, int record_bytes, bool bulletin) {
  char dsd[1024];
  std::string text = std::string("PRODUCT=\"") + product + "\"\nPROC_STAGE=V\n";
  text += bulletin ? "NUM_DSD=+0000000002\n" : "NUM_DSD=+0000000001\n";
  text += "SPH_DESCRIPTOR=\"ORBITE POE_REST SAT BENCH  \"\n";
  if (bulletin) text += "DS_NAME=\"ENTETES\"\nDS_SIZE=+00000000000000000285<bytes>\nNUM_DSR=+0000000001\nDSR_SIZE=+0000000285<bytes>\n";
  std::snprintf(dsd, sizeof dsd, "DS_NAME=\"ORBIT\"\nDS_SIZE=+%020lld<bytes>\nNUM_DSR=+%010d\nDSR_SIZE=+%010d<bytes>\n%32s\n",
                static_cast<long long>(records) * record_bytes, records, record_bytes, "");
  text += dsd;
  if (bulletin) text += "ENTETES OF THE BENCH" + std::string(264, ' ') + "\n";
  return text;
}

// The ten days as a file of `kind` ("envisat", "bulletin", "posvek"); gzip-compressed too when `gzip`.
std::string write_orbit(const std::string& kind, bool gzip) {
  const std::string path = (data_dir() / ("orbit." + kind)).string();
  if (!std::filesystem::exists(path)) {
    std::ofstream out(path);
    if (kind == "envisat") out << header("DOR_VOR_AXVF-P20240311_000000_20240301_000000_20240310_235900 ", kRecords, 129, false);
    if (kind == "bulletin") out << header("JA2_VOR_AXVCNE20240311_000000_20240301_000000_20240310_235900 ", kRecords, 97, true);
    char line[256];
    for (int i = 0; i < kRecords; ++i) {
      double x, y, z;
      position(i, &x, &y, &z);
      const std::int64_t s = i * kStepS;
      const std::int64_t day = s / kSecondsPerDay, second = s % kSecondsPerDay;
      if (kind == "envisat") {
        const CivilDate d = civil_from_days(kFirstDayAfter1970 + day);
        std::snprintf(line, sizeof line, "%02d-%s-%04d %02lld:%02lld:%02lld.000000 -.231465 +01479 %+012.3f %+012.3f %+012.3f "
                      "%+012.6f %+012.6f %+012.6f      3\n", d.day, kMonths[d.month - 1], static_cast<int>(d.year),
                      static_cast<long long>(second / 3600), static_cast<long long>(second % 3600 / 60),
                      static_cast<long long>(second % 60), x, y, z, y * 1e-3, -x * 1e-3, z * 1e-3);
      } else if (kind == "bulletin") {
        std::snprintf(line, sizeof line, "%5lld%12.6f%13.4f%13.4f%13.4f%13.7f%13.7f%14.8f\n",
                      static_cast<long long>(kFirstDayAfter1950 + day), static_cast<double>(second), x, y, z,
                      y * 1e-3, -x * 1e-3, z * 1e-3);
      } else {
        const std::int64_t gps = (kFirstDayAfter1970 + day) * kSecondsPerDay + second + kTaiMinusUtc2024 -
                                 kTaiMinusGps - kOrbitOriginAfter1970;
        std::snprintf(line, sizeof line, "2024-03-01 00:00:00.000000 %lld 0.000000 %.9f %.9f %.9f\n",
                      static_cast<long long>(gps), x * 1e-3, y * 1e-3, z * 1e-3);
      }
      out << line;
    }
    out.close();
    if (std::system(("gzip -kf " + path).c_str()) != 0) std::exit(1);
  }
  return gzip ? path + ".gz" : path;
}

void BM_ReadDoris(benchmark::State& state, const char* kind, const char* time_scale) {
  const std::string path = write_orbit(kind, state.range(0) != 0);
  const OrbitFormat* format = orbit_format_of_json_name("doris");
  time_reading(state, [&](OrbitTable* orbit) {
    OrbitFacts facts;
    return format->read(orbit, path.c_str(), OrbitRequest{nullptr, time_scale}, &facts);
  });
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

void BM_ReadPosvek(benchmark::State& state) { time_format_reading(state, "posvek", write_orbit("posvek", false)); }

BENCHMARK_CAPTURE(BM_ReadDoris, envisat, "envisat", nullptr)->ArgName("gzip")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadDoris, bulletin, "bulletin", "utc")->ArgName("gzip")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPosvek)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, data_dir()); }
