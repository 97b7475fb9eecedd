#include "report/run_summary.hpp"

void RunSummary::add(const EpochDifferences& epoch) {
  estimates.add(epoch);
  if (epoch.status != EpochStatus::kCompared) return;
  PairEpoch pair;
  pair.ttai = epoch.ttai;
  for (int c = 0; c < 3; ++c) {
    pair.position[c] = epoch.orbit_position[c];
    pair.velocity[c] = epoch.orbit_velocity[c];
    pair.difference[c] = epoch.difference_xyz[c];
  }
  pair.radial = epoch.radial;
  pair.along_track = epoch.along_track;
  pair.cross_track = epoch.cross_track;
  signatures.add(pair);
}
