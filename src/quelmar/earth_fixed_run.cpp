#include "quelmar/earth_fixed_run.hpp"

#include <cstdio>
#include <string>

#include "earth/earth_orientation.hpp"
#include "earth/earth_orientation_file.hpp"
#include "io/process_exit.hpp"
#include "orbit/earth_fixed_orbit.hpp"
#include "quelmar/input_hints.hpp"
#include "time/leap_seconds.hpp"

void make_orbit_earth_fixed(OrbitTable* orbit, ReferenceFrame frame, const char* orbit_file, const char* eop_file,
                            int threads) {
  if (frame == ReferenceFrame::kEarthFixed) {
    if (eop_file != nullptr) {
      std::fprintf(stderr, "WARNING: The orbit file %s is Earth-fixed: the Earth orientation file %s is not read\n",
                   orbit_file, eop_file);
    }
    return;
  }
  if (eop_file == nullptr) {
    std::fprintf(stderr,
                 "ERROR: The orbit file %s gives its positions in the inertial frame %s: give the Earth's "
                 "orientation with -eop FILE (an IERS EOP 14 or 20 C04 series, or a finals2000A file)\n",
                 orbit_file, reference_frame_name(frame));
    exit_process(kExitFailure);
  }
  hint_on_failure("-eop", eop_file);
  EarthOrientationTable eop;
  std::string fault;
  if (!read_earth_orientation_file(eop_file, current_leap_seconds(), &eop, &fault) ||
      !turn_earth_fixed(orbit, frame, orbit_file, eop, threads, &fault)) {
    std::fprintf(stderr, "ERROR: %s\n", fault.c_str());
    exit_process(kExitFailure);
  }
}
