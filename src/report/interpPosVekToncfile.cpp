// The product step: reads the product, compares the orbit interpolated to
// each product epoch with the product's position, and writes the report.
#include "report/interpPosVekToncfile.hpp"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "io/process_exit.hpp"
#include "io/stdout_buffer.hpp"
#include "numerics/interporb.hpp"
#include "orbit/orbit_gap.hpp"
#include "product/ncproduct.hpp"
#include "product/readncproduct.hpp"
#include "report/report_row.hpp"
#include "report/run_summary.hpp"

namespace {

constexpr double kTaiMinusGps = 19.0;          // s, TAI minus GPS time
constexpr double kNoonShift = 43200.0;         // s, from 2000-01-01 00:00:00 to the orbit's origin at 12:00:00
constexpr double kAngleTolerance = 5e-6;       // deg, largest unreported latitude or longitude difference
constexpr double kAltitudeTolerance = 1.0;     // m, largest unreported altitude difference
constexpr double kMillimetresPerMetre = 1000.0;
constexpr double kMissingSsha = 9999999999.0;  // m, printed for the ssha and its correction when the product has none
constexpr double kFullTurn = 360.0;            // deg
constexpr double kHalfTurn = 180.0;            // deg
constexpr double kReduceFromLongitude = 720.0; // deg, two full turns: longitudes this large are reduced first

// The orbit table's arrays, as the interpolation takes them.
struct Orbit {
  const double* torb;  // GPS s since 2000-01-01 12:00:00
  const double* Xorb;  // m
  const double* Yorb;
  const double* Zorb;
  std::int32_t n;
};

// Running totals over the product's epochs.
struct Totals {
  double compared = 0.0;     // number of compared epochs
  double sum_squares = 0.0;  // sum of the squared altitude differences, m^2
  // Counted on the paths that write a warning or the missing-ssha marker
  // anyway, so they cost nothing measurable.
  EpochCounts counts;
  // Kept only for a summary: null otherwise, and the compared epochs cost
  // one test of it.
  DifferenceStatistics* differences = nullptr;
};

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

// Compares the orbit with the product at the product's epoch i and reports
// it on standard output: the epoch's warnings, then its row. Epochs outside
// the orbit, across a hole in it, that cannot be interpolated, or without a
// product altitude get one warning and are skipped; the others are added to
// `totals`.
void compare_epoch(const ncproduct& product, std::size_t i, const Orbit& orbit, const OrbitGapCheck& gaps,
                   Totals* totals) {
  const double ttai = product.time_tai[i];
  const double t = ttai - kTaiMinusGps - kNoonShift;  // (ttai - 19) - 43200, in this order

  // An empty table has no first epoch: every epoch lies before it.
  if (orbit.n < 1 || orbit.torb[0] > t) {
    write_warning(
        "WARNING: netCDF file time is before first time on orbit file: ttai = ", ttai);
    ++totals->counts.before_orbit;
    return;
  }
  if (t > orbit.torb[orbit.n - 1]) {
    write_warning("WARNING: netCDF file time is after last time on orbit file: ttai = ", ttai);
    ++totals->counts.after_orbit;
    return;
  }
  if (gaps.spans_gap(t)) {
    write_warning("WARNING: Orbit gap at ttai = ", ttai);
    ++totals->counts.orbit_gap;
    return;
  }
  double xyz[3];
  double llh[3];
  // The report has no velocity column: it is not computed.
  if (interporb(xyz, llh, nullptr, orbit.torb, orbit.Xorb, orbit.Yorb, orbit.Zorb, orbit.n, t, product.semi_major_axis,
                product.flattening) != 0) {
    write_warning("WARNING: Error interpolating orbit at tai = ", ttai);
    ++totals->counts.interpolation_failed;
    return;
  }
  if (product.altitude[i] == product.altitude_fill) {
    write_warning("WARNING: Altitude missing on product at ttai = ", ttai);
    ++totals->counts.altitude_missing;
    return;
  }

  ReportRow row;
  row.index = static_cast<int>(i);  // i < count <= kMaxProductEpochs: fits
  row.ttai = ttai;
  row.orbit_latitude = llh[0];
  row.orbit_longitude = llh[1] < 0.0 ? llh[1] + kFullTurn : llh[1];  // (-180, 180] into [0, 360)
  row.orbit_height = llh[2];
  row.product_latitude = static_cast<double>(product.latitude[i]) * product.latitude_scale;
  row.product_longitude = static_cast<double>(product.longitude[i]) * product.longitude_scale;
  row.product_altitude = static_cast<double>(product.altitude[i]) * product.altitude_scale + product.altitude_offset;
  row.altitude_difference = row.orbit_height - row.product_altitude;

  // Three independent checks: an epoch may get any of the warnings and is reported either way.
  if (std::fabs(row.product_latitude - row.orbit_latitude) > kAngleTolerance) {
    write_warning(
        "WARNING: Latitude from interpolated orbit and on product different by more than 5e-6 deg at ttai = ", ttai);
    ++totals->counts.latitude_warnings;
  }
  if (std::fabs(longitude_difference(row.product_longitude, row.orbit_longitude)) > kAngleTolerance) {
    write_warning(
        "WARNING: Longitude from interpolated orbit and on product different by more than 5e-6 deg at ttai = ", ttai);
    ++totals->counts.longitude_warnings;
  }
  if (std::fabs(row.altitude_difference) > kAltitudeTolerance) {
    write_warning(
        "WARNING: Altitude from interpolated orbit and on product different by more than 1 m at ttai = ", ttai);
    ++totals->counts.altitude_warnings;
  }
  totals->compared += 1.0;
  totals->sum_squares += row.altitude_difference * row.altitude_difference;
  if (totals->differences != nullptr) totals->differences->add(row.altitude_difference, ttai);

  if (product.ssha[i] == product.ssha_fill) {
    row.ssha = kMissingSsha;
    row.corrected_ssha = kMissingSsha;
    ++totals->counts.ssha_fills;
  } else {
    row.ssha = static_cast<double>(product.ssha[i]) * product.ssha_scale;
    row.corrected_ssha = row.altitude_difference + row.ssha;
  }
  write_report_row(row);
}

// Writes to standard error the line that says no epoch of the product's
// `product_epochs` was compared, with the skipped epochs by reason.
void write_nothing_compared(std::size_t product_epochs, const EpochCounts& counts) {
  std::fprintf(stderr,
               "WARNING: No epoch was compared: product epochs %zu, before the orbit %llu, after the orbit %llu, "
               "orbit gap %llu, interpolation failed %llu, altitude missing %llu\n",
               product_epochs, static_cast<unsigned long long>(counts.before_orbit),
               static_cast<unsigned long long>(counts.after_orbit), static_cast<unsigned long long>(counts.orbit_gap),
               static_cast<unsigned long long>(counts.interpolation_failed),
               static_cast<unsigned long long>(counts.altitude_missing));
}

}  // namespace

int interpPosVekToncfile(const char* path, const OrbitTable& table, RunSummary* summary) {
  const Orbit orbit{table.t.data(), table.x.data(), table.y.data(), table.z.data(), table.size()};
  Totals totals;
  std::size_t product_epochs = 0;
  if (summary != nullptr) {
    *summary = RunSummary{};
    totals.differences = &summary->differences;
  }
  {
    // The product's arrays live until the end of this block: they are
    // released before the final line.
    ncproduct product;
    readncproduct(path, &product);
    if (summary != nullptr) {
      summary->semi_major_axis = product.semi_major_axis;
      summary->flattening = product.flattening;
      summary->product_epochs = product.count;
    }
    product_epochs = product.count;
    const OrbitGapCheck gaps(orbit.torb, orbit.n);
    for (std::size_t i = 0; i < product.count; ++i) compare_epoch(product, i, orbit, gaps, &totals);
  }
  // The rows leave their buffer before the final line goes through stdio.
  const bool rows_written = stdout_flush();
  const double rms = totals.compared > 0.0 ? std::sqrt(totals.sum_squares / totals.compared) : 0.0;
  std::printf("*** SUCCESS interpolating netCDF file. RMS of orbit difference = %f mm!\n", rms * kMillimetresPerMetre);

  // A report that did not reach its reader (a full disk, a closed pipe) must
  // not end in success.
  if (!rows_written || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("ERROR: Could not write the report\n", stderr);
    exit_process(kExitFailure);
  }
  // The final line reads as a perfect result when nothing was compared.
  if (totals.compared == 0.0) write_nothing_compared(product_epochs, totals.counts);
  if (summary != nullptr) {
    summary->counts = totals.counts;
    summary->rms_mm = rms * kMillimetresPerMetre;
  }
  return 0;
}
