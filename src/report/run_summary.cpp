#include "report/run_summary.hpp"

void RunSummary::add(const EpochDifferences& epoch) {
  estimates.add(epoch);
  if (epoch.status == EpochStatus::kCompared) signatures.add(epoch.signature_terms);
}
