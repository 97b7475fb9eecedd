// The comparison of the orbit interpolated to each product epoch with the
// product's position, and the report text of each epoch.
#include "report/epoch_comparison.hpp"

#include <cmath>

#include "io/diagnostics.hpp"
#include "numerics/interporb.hpp"
#include "report/epoch_differences_fill.hpp"
#include "report/report_row.hpp"
#include "time/gps_tai.hpp"

namespace {

constexpr double kAngleTolerance = 5e-6;       // deg, largest unreported latitude or longitude difference
constexpr double kAltitudeTolerance = 1.0;     // m, largest unreported altitude difference
constexpr double kMissingSsha = 9999999999.0;  // m, printed for the ssha and its correction when the product has none
constexpr double kFullTurn = 360.0;            // deg
constexpr double kHalfTurn = 180.0;            // deg
constexpr double kReduceFromLongitude = 720.0; // deg, two full turns: longitudes this large are reduced first

// A longitude (deg) of any size with its angle kept: one of magnitude
// kReduceFromLongitude or more is reduced to its remainder by a full turn, which
// fmod() computes exactly, keeping the sign. Subtracting a longitude in
// [0, 360) from a huge one (7e17 from a damaged scale_factor) would round
// the angle away, and the difference would wrap to nothing. Below that
// magnitude the longitude is returned unchanged, so that every real one
// keeps the arithmetic, and the bits, of the difference it always had.
double reduced_longitude(double longitude) {
  return std::fabs(longitude) >= kReduceFromLongitude ? std::fmod(longitude, kFullTurn) : longitude;
}

// The difference a - b of two longitudes (deg), wrapped into [-180, 180), so
// that 359.9999999 and 0.0000001 are 0.0000002 apart rather than 359.9999998.
double longitude_difference(double a, double b) {
  double d = reduced_longitude(a) - reduced_longitude(b);
  // remainder() returns a difference below half a turn unchanged, so the
  // library call is needed only for the few that wrap.
  if (!(std::fabs(d) < kHalfTurn)) d = std::remainder(d, kFullTurn);  // exact; lies in [-180, 180]
  return d >= kHalfTurn ? d - kFullTurn : d;
}

// Compares the orbit with the product at the slice's epoch k: writes its
// warnings, then its row, to `out` and its outcome to `outcome`. Epochs
// outside the orbit, across a hole in it, that cannot be interpolated, or
// without a product altitude get one warning and are skipped. When
// `differences` is not null (a summary or a -diffs file is asked for), it
// receives the epoch's status and, for a compared epoch, its values and
// position difference in the orbit's frame (and when `signature_terms` is
// not null, its signature terms appended to it). Returns false, with nothing
// written, when the geodetic conversion calls for the end of the process
// (`sink` then holds its status).
bool compare_epoch(const ProductHeader& header, const ProductSlice& product, std::size_t k, const OrbitView& orbit,
                   const OrbitGapCheck& gaps, const DiagnosticSink& sink, TextBuffer& out, EpochOutcome& outcome,
                   EpochDifferences* differences, std::vector<PairTerms>* signature_terms) {
  const double ttai = product.time_tai[k];
  const double t = gps_from_tai(ttai);
  ReportRow& row = outcome.row;
  row.index = static_cast<int>(product.first + k);  // below count <= kMaxProductEpochs: fits
  row.ttai = ttai;
  outcome.flags = 0;

  // An empty table has no first epoch: every epoch lies before it.
  if (orbit.n < 1 || orbit.t[0] > t) {
    write_warning(out, "WARNING: netCDF file time is before first time on orbit file: ttai = ", ttai);
    outcome.status = EpochStatus::kBeforeOrbit;
    return true;
  }
  if (t > orbit.t[orbit.n - 1]) {
    write_warning(out, "WARNING: netCDF file time is after last time on orbit file: ttai = ", ttai);
    outcome.status = EpochStatus::kAfterOrbit;
    return true;
  }
  if (gaps.spans_gap(t)) {
    write_warning(out, "WARNING: Orbit gap at ttai = ", ttai);
    outcome.status = EpochStatus::kOrbitGap;
    return true;
  }
  double xyz[3];
  double llh[3];
  double vel[3];
  // The report has no velocity column: it is computed only for the differences.
  if (interporb(xyz, llh, differences != nullptr ? vel : nullptr, orbit, t, header.ellipsoid) != 0) {
    if (sink.exit_status >= 0) return false;  // the run ends here
    write_warning(out, "WARNING: Error interpolating orbit at tai = ", ttai);
    outcome.status = EpochStatus::kInterpolationFailed;
    return true;
  }
  if (product.altitude[k] == header.altitude_fill) {
    write_warning(out, "WARNING: Altitude missing on product at ttai = ", ttai);
    outcome.status = EpochStatus::kAltitudeMissing;
    return true;
  }

  outcome.status = EpochStatus::kCompared;
  row.orbit_latitude = llh[0];
  row.orbit_longitude = llh[1] < 0.0 ? llh[1] + kFullTurn : llh[1];  // (-180, 180] into [0, 360)
  row.orbit_height = llh[2];
  row.product_latitude = static_cast<double>(product.latitude[k]) * header.latitude_scale;
  row.product_longitude = static_cast<double>(product.longitude[k]) * header.longitude_scale;
  row.product_altitude = static_cast<double>(product.altitude[k]) * header.altitude_scale + header.altitude_offset;
  row.altitude_difference = row.orbit_height - row.product_altitude;

  // Three independent checks: an epoch may get any of the warnings and is reported either way.
  if (std::fabs(row.product_latitude - row.orbit_latitude) > kAngleTolerance) {
    write_warning(
        out, "WARNING: Latitude from interpolated orbit and on product different by more than 5e-6 deg at ttai = ",
        ttai);
    outcome.flags |= kLatitudeWarning;
  }
  if (std::fabs(longitude_difference(row.product_longitude, row.orbit_longitude)) > kAngleTolerance) {
    write_warning(
        out, "WARNING: Longitude from interpolated orbit and on product different by more than 5e-6 deg at ttai = ",
        ttai);
    outcome.flags |= kLongitudeWarning;
  }
  if (std::fabs(row.altitude_difference) > kAltitudeTolerance) {
    write_warning(
        out, "WARNING: Altitude from interpolated orbit and on product different by more than 1 m at ttai = ", ttai);
    outcome.flags |= kAltitudeWarning;
  }

  if (product.ssha[k] == header.ssha_fill) {
    row.ssha = kMissingSsha;
    row.corrected_ssha = kMissingSsha;
    outcome.flags |= kSshaMissing;
  } else {
    row.ssha = static_cast<double>(product.ssha[k]) * header.ssha_scale;
    row.corrected_ssha = row.altitude_difference + row.ssha;
  }
  if (differences != nullptr) {
    fill_compared_outcome(header, product, k, row, xyz, vel, differences,
                          signature_terms != nullptr ? &signature_terms->emplace_back() : nullptr);
  }
  write_report_row(out, row);
  return true;
}

}  // namespace

void compare_slice(const ProductHeader& header, const OrbitView& orbit, const OrbitGapCheck& gaps, EpochSlice* slice,
                   bool with_differences, bool with_signature_terms) {
  const ProductSlice& product = slice->product;
  slice->outcomes.resize(product.count);
  slice->differences.resize(with_differences ? product.count : 0);
  slice->signature_terms.clear();
  slice->report.clear();
  slice->diagnostics.clear();
  slice->exit_status = -1;
  // The interpolation's diagnostics and any end of the process it calls for
  // are held back in the slice, to be replayed in epoch order.
  DiagnosticSink sink;
  std::size_t k = 0;
  for (; k < product.count; ++k) {
    EpochDifferences* differences = with_differences ? &slice->differences[k] : nullptr;
    if (!compare_epoch(header, product, k, orbit, gaps, sink, slice->report, slice->outcomes[k], differences,
                       with_signature_terms ? &slice->signature_terms : nullptr)) {
      break;
    }
    if (differences != nullptr) differences->status = slice->outcomes[k].status;
  }
  slice->outcomes.resize(k);
  if (with_differences) slice->differences.resize(k);
  slice->diagnostics.swap(sink.text);
  slice->exit_status = sink.exit_status;
}
