// Reading a ten-day orbit at 60 s (14 400 epochs) as SP3 and as CPF against
// reading the same records as pos_vek. The SP3 file has the layout of the
// real ones (a position and a velocity record per epoch, so twice the lines
// and some 2.5 times the bytes of the pos_vek file); a positions-only SP3
// file is timed too, and one whose positions are written in fields wider than
// the format's F14.6 (F16.7, as 0.1 mm positions are), which the reader reads
// by words. The CPF file has the layout of CNES's predictions (one position
// record a line, metres with three decimals, UTC epochs through the
// leap-second table). The readers write their success line to standard
// output, which is sent to /dev/null here; the figures go to standard error.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "orbit/orbit_table.hpp"
#include "orbit/readposvekfile.hpp"
#include "orbit/sp3_reader.hpp"
#include "orbit_bench.hpp"

namespace {

constexpr int kEpochs = 14400;              // ten days at 60 s
constexpr int kFirstGps = 762523200;        // 2024-03-01 00:00:00 GPS
constexpr double kRadiusKm = 7714.43;       // a 1336 km orbit
constexpr double kPeriodS = 6745.72;

std::filesystem::path data_dir() {
  static const std::filesystem::path dir = make_data_dir("sp3");
  return dir;
}

// The orbit's position at record i, km: a circle inclined 66 degrees.
void position(int i, double* x, double* y, double* z) {
  const double a = 2.0 * M_PI * 60.0 * i / kPeriodS;
  *x = kRadiusKm * std::cos(a);
  *y = kRadiusKm * std::sin(a) * 0.4067366430758002;
  *z = kRadiusKm * std::sin(a) * 0.9135454576426009;
}

std::string write_posvek() {
  const std::string path = (data_dir() / "orbit.pos").string();
  std::FILE* f = std::fopen(path.c_str(), "w");
  for (int i = 0; i < kEpochs; ++i) {
    double x, y, z;
    position(i, &x, &y, &z);
    std::fprintf(f, "2024-03-01 00:00:00.000000 %d 0.000000 %.9f %.9f %.9f\n", kFirstGps + 60 * i, x, y, z);
  }
  std::fclose(f);
  return path;
}

std::string write_sp3(bool velocities, bool wide = false) {
  const std::string path =
      (data_dir() / (wide ? "orbit_wide.sp3" : velocities ? "orbit_pv.sp3" : "orbit_p.sp3")).string();
  std::FILE* f = std::fopen(path.c_str(), "w");
  std::fprintf(f, "#c%c2024  3  1  0  0  0.00000000 %7d ORBIT IGS14 FIT  TST\n", velocities ? 'V' : 'P', kEpochs);
  std::fprintf(f, "## 2303 432000.00000000    60.00000000 60370 0.0000000000000\n");
  std::fprintf(f, "+    1   L39  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0\n");
  for (int i = 0; i < 4; ++i) std::fprintf(f, "+          0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0\n");
  for (int i = 0; i < 5; ++i) std::fprintf(f, "++         0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0\n");
  std::fprintf(f, "%%c L  cc GPS ccc cccc cccc cccc cccc ccccc ccccc ccccc ccccc\n");
  std::fprintf(f, "%%c cc cc ccc ccc cccc cccc cccc cccc ccccc ccccc ccccc ccccc\n");
  std::fprintf(f, "%%f  1.2500000  1.025000000  0.00000000000  0.000000000000000\n");
  std::fprintf(f, "%%f  0.0000000  0.000000000  0.00000000000  0.000000000000000\n");
  std::fprintf(f, "%%i    0    0    0    0      0      0      0      0         0\n");
  std::fprintf(f, "%%i    0    0    0    0      0      0      0      0         0\n");
  for (int i = 0; i < 4; ++i) std::fprintf(f, "/* benchmark orbit\n");
  for (int i = 0; i < kEpochs; ++i) {
    double x, y, z;
    position(i, &x, &y, &z);
    const int s = 60 * i;
    std::fprintf(f, "*  2024  3 %2d %2d %2d  0.00000000\n", 1 + s / 86400, s / 3600 % 24, s / 60 % 60);
    if (wide) {
      std::fprintf(f, "PL39%16.7f%16.7f%16.7f%14.6f\n", x, y, z, 999999.999999);
    } else {
      std::fprintf(f, "PL39%14.6f%14.6f%14.6f%14.6f\n", x, y, z, 999999.999999);
    }
    if (velocities) std::fprintf(f, "VL39%14.6f%14.6f%14.6f%14.6f\n", 10 * y, -10 * x, 10 * z, 999999.999999);
  }
  std::fprintf(f, "EOF\n");
  std::fclose(f);
  return path;
}

// The MJD of 2024-03-01, the first day.
constexpr int kFirstMjd = 60370;

std::string write_cpf() {
  const std::string path = (data_dir() / "orbit.cpf").string();
  std::FILE* f = std::fopen(path.c_str(), "w");
  std::fprintf(f, "H1 CPF  2  CNE 2024  2 29  6  60 1 jason3\n");
  std::fprintf(f, "H2 1600201 4379 41240 2024  3  1  0  0  0 2024  3 11  0  0  0    60 1 1  0 0 0 1\nH9\n");
  for (int i = 0; i < kEpochs; ++i) {
    double x, y, z;
    position(i, &x, &y, &z);
    const int s = 60 * i;
    std::fprintf(f, "10 0 %5d %13.6f  0 %17.3f %17.3f %17.3f\n", kFirstMjd + s / 86400, static_cast<double>(s % 86400),
                 1000 * x, 1000 * y, 1000 * z);
  }
  std::fprintf(f, "99\n");
  std::fclose(f);
  return path;
}

void BM_ReadPosvek(benchmark::State& state) {
  static const std::string path = write_posvek();
  time_format_reading(state, "posvek", path);
}

void BM_ReadSp3(benchmark::State& state) {
  static const std::string path_pv = write_sp3(true);
  static const std::string path_p = write_sp3(false);
  const std::string& path = state.range(0) != 0 ? path_pv : path_p;
  time_format_reading(state, "sp3", path);
}

void BM_ReadCpf(benchmark::State& state) {
  static const std::string path = write_cpf();
  time_format_reading(state, "cpf", path);
}

void BM_ReadSp3WideFields(benchmark::State& state) {
  static const std::string path = write_sp3(true, true);
  time_format_reading(state, "sp3", path);
}

BENCHMARK(BM_ReadPosvek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCpf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSp3)->ArgName("velocities")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSp3WideFields)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, data_dir()); }
