#include "report/satellite_check.hpp"

#include <cstdio>

#include "io/process_exit.hpp"

SatelliteIdentity check_product_satellite(const SatelliteCheck& check, const char* product_path,
                                          const std::string& mission) {
  SatelliteIdentity product = identity_of_mission(mission);
  if (check.any_satellite || match_satellites(product, check.orbit) != SatelliteMatch::kDifferent) return product;
  std::fprintf(stderr,
               "ERROR: The product %s is of %s (%s) but the orbit file %s is of %s (%s); give -any-satellite to "
               "compare them all the same\n",
               product_path, product.satellite->name, identity_text(product).c_str(), check.orbit_file,
               check.orbit.satellite->name, identity_text(check.orbit).c_str());
  exit_process(kExitFailure);
}

bool beyond_orbit_error(double rms_m) { return !(rms_m <= kMaxOrbitErrorRmsM); }

void warn_beyond_orbit_error(double rms_m) {
  std::fprintf(stderr,
               "WARNING: The RMS of the altitude differences, %.3f m, is beyond any orbit's error (%.0f m): most "
               "likely the orbit is another satellite's, or the product's or the orbit's times are wrong\n",
               rms_m, kMaxOrbitErrorRmsM);
}
