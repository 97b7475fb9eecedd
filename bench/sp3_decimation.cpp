// Measures how well the orbit interpolation restores the records of real SP3
// files: for each file given, keeps every second (and every fourth) record,
// interpolates at the epochs of the others and prints the RMS and largest
// radial difference and the largest 3-D distance, in millimetres.
//   sp3_decimation FILE.sp3 [-sat ID] ...
#include <cstdio>
#include <cstring>

#include "decimated_orbit.hpp"
#include "orbit/sp3_reader.hpp"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* satellite = nullptr;
    if (i + 2 < argc && std::strcmp(argv[i + 1], "-sat") == 0) satellite = argv[i + 2];
    OrbitTable orbit;
    if (readsp3file(&orbit, argv[i], satellite) != 0) return 1;
    for (int k : {2, 4}) {
      const quelmar_test::DecimationErrors e = quelmar_test::decimation_errors(orbit, k);
      const double spacing = orbit.size() > 1 ? (orbit.t[1] - orbit.t[0]) * k : 0.0;
      std::printf("%s: %.0f s between records, %lld restored: radial RMS %.4f mm, largest radial %.4f mm, "
                  "largest distance %.4f mm; centred windows (%lld): radial RMS %.4f mm, largest radial %.4f mm\n",
                  argv[i], spacing, static_cast<long long>(e.compared), 1e3 * e.radial_rms, 1e3 * e.radial_max,
                  1e3 * e.distance_max, static_cast<long long>(e.centred), 1e3 * e.centred_radial_rms,
                  1e3 * e.centred_radial_max);
    }
    if (satellite != nullptr) i += 2;
  }
  return 0;
}
