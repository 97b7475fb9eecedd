// quelmar-samplegen: writes a sample orbit file and a matching altimetry product.
//
// Both come from one numerically integrated trajectory: the orbit file holds
// its 10 s samples, the product the geodetic position at each product epoch,
// so that interpolating the orbit file reproduces the product's positions.
// With --sp3, --eof or --doris the product follows a real orbit instead (along_orbit.hpp).
#include <cstdint>
#include <cstdio>
#include <vector>

#include "along_orbit.hpp"
#include "gps_time.hpp"
#include "io/process_exit.hpp"
#include "j2_trajectory.hpp"
#include "orbit/readposvekfile.hpp"
#include "options.hpp"
#include "output_folder.hpp"
#include "posvek_writer.hpp"
#include "second_orbit.hpp"
#include "product_packing.hpp"
#include "product_writer.hpp"
#include "sample_layouts.hpp"
#include "sample_epochs.hpp"

using namespace samplegen;

int main(int argc, char* argv[]) {
  const Options o = parse_options(argc, argv);
  // Nothing is written unless every file can go where it is asked to.
  if (!o.along_real_orbit() || o.orbit_given) check_output_folder(o.orbit_path);
  if (!o.second_orbit_path.empty()) check_output_folder(o.second_orbit_path);
  check_output_folder(o.product_path);
  if (o.along_real_orbit()) write_along_real_orbit(o);

  const std::vector<std::int32_t> offsets = orbit_offsets(o);
  // quelmar refuses a pos_vek file of more records: none is written.
  if (offsets.size() > static_cast<std::size_t>(kPosvekMaxRecords)) {
    std::fprintf(stderr,
                 "quelmar-samplegen: an orbit of %zu records is more than quelmar reads from a pos_vek file (%d): "
                 "shorten --orbit-duration (at most %d s without a gap)\n",
                 offsets.size(), kPosvekMaxRecords, (kPosvekMaxRecords - 1) * kOrbitStep);
    exit_process(kExitFailure);
  }
  std::vector<double> orbit_tau(offsets.begin(), offsets.end());
  std::vector<std::int32_t> orbit_gps(offsets.size());
  for (std::size_t i = 0; i < offsets.size(); ++i) orbit_gps[i] = o.orbit_start + offsets[i];
  const std::vector<Position> orbit_positions = earth_fixed_positions(orbit_tau, o.orbit_start);
  if (!write_posvek(o.orbit_path, orbit_gps, orbit_positions)) exit_process(kExitFailure);
  if (!o.second_orbit_path.empty() &&
      !write_posvek(o.second_orbit_path, orbit_gps, second_orbit_positions(orbit_tau, o.orbit_start, o.second, o.seed))) {
    exit_process(kExitFailure);
  }

  std::vector<double> time_tai = product_epochs_tai(o);
  // The trajectory is sampled at the GPS epoch a reader of the product derives
  // from each stored TAI epoch; the difference from the orbit start is exact.
  // Tags late by late_us: the position at a tag is the one of that much earlier.
  constexpr double kSecondsPerMicrosecond = 1e-6;
  const double late = o.late_us * kSecondsPerMicrosecond;
  std::vector<double> tau(time_tai.size());
  for (std::size_t i = 0; i < tau.size(); ++i) tau[i] = gps_from_tai(time_tai[i]) - o.orbit_start - late;
  const std::vector<Position> positions = earth_fixed_positions(tau, o.orbit_start);
  const std::size_t epochs = time_tai.size();
  constexpr double kMetresPerMillimetre = 1e-3;
  const double altitude_bias = o.bias - o.radial_bias_mm * kMetresPerMillimetre;
  const Packing* fixed = fixed_packing(o.layout);
  auto product = pack_product(std::move(time_tai), positions, altitude_bias, o.seed, o.signed_longitudes,
                              fixed != nullptr ? *fixed : kSamplePacking);
  if (!product) exit_process(kExitFailure);
  if (!o.layout.empty()) {
    product->layout = o.layout;
    product->twenty_hz = o.rate > 1.0;
  }
  product->conventions = o.conventions;
  write_product(o.product_path, *product);

  std::printf("quelmar-samplegen: %zu orbit records in %s, %zu product epochs in %s\n", offsets.size(),
              o.orbit_path.c_str(), epochs, o.product_path.c_str());
  if (!o.second_orbit_path.empty()) {
    std::printf("quelmar-samplegen: %zu records of the second orbit in %s\n", offsets.size(),
                o.second_orbit_path.c_str());
  }
  exit_process(kExitSuccess);
}
