// signature_pair: the signatures of two pos_vek orbits of one satellite, the
// first the reference, at the reference's records; their JSON object into
// OUT.json (the readers write their own lines on standard output). A test driver of the estimators on generated pairs
// (bench/signatures_coverage.py, the signatures_tolerances test).
//   signature_pair REFERENCE.pos OTHER.pos OUT.json [HELMERT_PARAMETERS [earth_fixed|inertial]]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "earth/earth_rotation.hpp"
#include "numerics/interporb.hpp"
#include "numerics/reference_ellipsoid.hpp"
#include "orbit/readposvekfile.hpp"
#include "report/orbit_frame.hpp"
#include "report/orbit_signatures_json.hpp"
#include "time/gps_tai.hpp"

int main(int argc, char* argv[]) {
  if (argc < 4 || argc > 6) {
    std::fprintf(stderr, "usage: signature_pair REFERENCE.pos OTHER.pos OUT.json [3|7 [earth_fixed|inertial]]\n");
    return 2;
  }
  SignatureSettings settings;
  if (argc > 4) settings.helmert_parameters = std::atoi(argv[4]);
  if (argc > 5 && std::string(argv[5]) == "inertial") settings.frame = SignatureFrame::kInertial;
  OrbitTable reference, other;
  if (readposvekfile(&reference, argv[1], kPosvekMaxRecords) != 0 ||
      readposvekfile(&other, argv[2], kPosvekMaxRecords) != 0) {
    return 1;
  }
  const Ellipsoid wgs84 = ellipsoid_of(*find_named_ellipsoid("wgs84"));
  std::vector<PairEpoch> epochs;
  for (std::size_t i = 0; i < reference.t.size(); ++i) {
    PairEpoch e;
    double llh[3], other_xyz[3], v[3];
    const double t = reference.t[i];
    if (interporb(e.position, llh, e.velocity, reference.view(), t, wgs84) != 0 ||
        interporb(other_xyz, llh, v, other.view(), t, wgs84) != 0) {
      continue;
    }
    e.ttai = tai_from_gps(t);
    for (int c = 0; c < 3; ++c) e.difference[c] = other_xyz[c] - e.position[c];
    double frame_velocity[3] = {e.velocity[0], e.velocity[1], e.velocity[2]};
    if (settings.frame == SignatureFrame::kInertial) inertial_velocity(e.position, e.velocity, frame_velocity);
    const FrameComponents rac = split_in_orbit_frame(e.difference, e.position, frame_velocity);
    e.radial = rac.radial;
    e.along_track = rac.along_track;
    e.cross_track = rac.cross_track;
    epochs.push_back(e);
  }
  std::FILE* out = std::fopen(argv[3], "w");
  if (out == nullptr) return 1;
  std::fputs((signatures_json(orbit_signatures(epochs, settings)).dump(1) + "\n").c_str(), out);
  return std::fclose(out) == 0 ? 0 : 1;
}
