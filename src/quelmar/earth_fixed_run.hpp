// The step of a run that brings an orbit read in an inertial frame into the
// Earth-fixed frame of the comparison, with the Earth orientation file of
// -eop.
#pragma once

#include "earth/reference_frame.hpp"
#include "orbit/orbit_table.hpp"

// Turns `orbit`, read from `orbit_file` in `frame`, Earth-fixed with the
// Earth's orientation of `eop_file` (the value of -eop; null when it was not
// given), through read_earth_orientation_file (with the leap-second table in
// use) and turn_earth_fixed on up to `threads` threads. Ends the run (exit_process) with status 1 and
// one line on standard error:
//   an inertial orbit without -eop: "ERROR: The orbit file ORBIT gives its
//     positions in the inertial frame EME2000: give the Earth's orientation
//     with -eop FILE (an IERS EOP 14 or 20 C04 series, or a finals2000A file)";
//   an Earth orientation file that cannot be read, or an orbit sample outside
//     its days: "ERROR: " and the fault of the reader or of turn_earth_fixed,
//     the run's hint then being that of the file given with -eop.
// An Earth-fixed orbit is left as it is and `eop_file` not read; when one is
// given, standard error gets "WARNING: The orbit file ORBIT is Earth-fixed:
// the Earth orientation file FILE is not read".
void make_orbit_earth_fixed(OrbitTable* orbit, ReferenceFrame frame, const char* orbit_file, const char* eop_file,
                            int threads);
