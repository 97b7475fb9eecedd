#include "orbit/earth_fixed_orbit.hpp"

#include <cstdint>

#include "earth/celestial_to_terrestrial.hpp"

bool turn_earth_fixed(OrbitTable* orbit, ReferenceFrame frame, const char* path, const EarthOrientationTable& eop,
                      std::string* fault) {
  if (frame == ReferenceFrame::kEarthFixed) return true;
  const Rotation to_gcrs = celestial_frame_to_gcrs(frame);
  for (std::int32_t i = 0; i < orbit->size(); ++i) {
    EarthOrientation eo;
    std::string outside;
    if (!earth_orientation_at(eop, orbit->t[i], &eo, &outside)) {
      *fault = "Record " + std::to_string(i + 1) + " of the orbit file " + path + ": " + outside;
      return false;
    }
    const Rotation to_itrs = composed(celestial_to_terrestrial(orbit->t[i], eo), to_gcrs);
    const double inertial[3] = {orbit->x[i], orbit->y[i], orbit->z[i]};
    double fixed[3];
    rotate(to_itrs, inertial, fixed);
    orbit->x[i] = fixed[0];
    orbit->y[i] = fixed[1];
    orbit->z[i] = fixed[2];
  }
  return true;
}
