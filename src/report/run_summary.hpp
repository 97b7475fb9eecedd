// The figures of one comparison run that its summary reports: what became of
// each product epoch, and the statistics of the altitude differences.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "orbit/orbit_provenance.hpp"
#include "orbit/satellites.hpp"
#include "report/difference_estimates.hpp"
#include "report/orbit_signatures.hpp"

// Running statistics of the altitude differences d (orbit minus product, m)
// of the compared epochs, in the order they are added.
//
// Method: mean and sum of squared deviations by Welford's updating formulas
// (B. P. Welford, Technometrics 4(3):419-420, 1962). The textbook
// sum(d^2)/N - mean^2 subtracts two nearly equal numbers when the
// differences share a bias much larger than their spread, and its relative
// error grows with the square of bias/spread; Welford's grows with that
// ratio itself (Chan, Golub and LeVeque, The American Statistician
// 37(3):242-247, 1983). Measured on 1.728 million differences of 1 mm
// spread against a two-pass computation in long double: standard deviation
// within 1e-14 relative for a bias up to 1 m (3e-12 at 100 m), where the
// textbook variance is off by 4e-10 at a 5 cm bias and 8e-8 at 1 m.
// Cost per difference: one division, a few additions.
class DifferenceStatistics {
 public:
  // Adds the difference `d` (m) of the epoch `ttai` (TAI s). An extreme
  // reached again later keeps the epoch where it was first reached.
  void add(double d, double ttai) {
    if (count_ == 0.0) {
      first_ttai_ = ttai;
      minimum_ = maximum_ = d;
      minimum_ttai_ = maximum_ttai_ = ttai;
    }
    count_ += 1.0;
    const double delta = d - mean_;
    mean_ += delta / count_;
    sum_squared_deviations_ += delta * (d - mean_);  // deviation from the old mean times that from the new
    if (d < minimum_) {
      minimum_ = d;
      minimum_ttai_ = ttai;
    }
    if (d > maximum_) {
      maximum_ = d;
      maximum_ttai_ = ttai;
    }
    last_ttai_ = ttai;
  }

  // The number of differences added; exact up to 2^53.
  double count() const { return count_; }

  // The figures below have a meaning only when count() > 0 (they read 0 otherwise).
  double mean() const { return mean_; }  // m
  // Population standard deviation, m: the root of the mean squared
  // deviation from the mean (divided by N, not N - 1), so that
  // RMS^2 = mean^2 + standard deviation^2.
  double standard_deviation() const { return count_ > 0.0 ? std::sqrt(sum_squared_deviations_ / count_) : 0.0; }
  double minimum() const { return minimum_; }            // m
  double minimum_ttai() const { return minimum_ttai_; }  // TAI s, where the minimum was first reached
  double maximum() const { return maximum_; }            // m
  double maximum_ttai() const { return maximum_ttai_; }  // TAI s, where the maximum was first reached
  double first_ttai() const { return first_ttai_; }      // TAI s, of the first difference added
  double last_ttai() const { return last_ttai_; }        // TAI s, of the last difference added

 private:
  double count_ = 0.0;
  double mean_ = 0.0;
  double sum_squared_deviations_ = 0.0;  // m^2
  double minimum_ = 0.0;
  double minimum_ttai_ = 0.0;
  double maximum_ = 0.0;
  double maximum_ttai_ = 0.0;
  double first_ttai_ = 0.0;
  double last_ttai_ = 0.0;
};

// What became of the product epochs of one run. An epoch is either skipped,
// for exactly one reason, or compared; the warnings and ssha fills are
// counted among the compared epochs.
struct EpochCounts {
  std::uint64_t before_orbit = 0;          // skipped: before the orbit's first epoch, or the orbit is empty
  std::uint64_t after_orbit = 0;           // skipped: after the orbit's last epoch
  std::uint64_t orbit_gap = 0;             // skipped: across a hole in the orbit
  std::uint64_t interpolation_failed = 0;  // skipped: the orbit could not be interpolated
  std::uint64_t altitude_missing = 0;      // skipped: the product's altitude is its fill value
  std::uint64_t latitude_warnings = 0;     // latitude differs by more than the tolerance
  std::uint64_t longitude_warnings = 0;    // longitude differs by more than the tolerance
  std::uint64_t altitude_warnings = 0;     // altitude differs by more than the tolerance
  std::uint64_t ssha_fills = 0;            // compared epochs whose ssha is the fill value
};

// What was read of the product, and how.
struct ProductDescription {
  std::string measurement_file;  // the file read: the product path, or the measurement file of a product folder
  std::string layout;            // the layout's name, "grouped"
  int rate_hz = 1;               // 1 or 20
  std::string time_scale;        // of the product's epochs: "TAI" or "UTC" (converted to TAI)
  std::string mission;           // as the product names it; empty when it does not
  bool has_ssha = true;          // false: the rate has no ssha
};

// What was read of the orbit file, and how.
struct OrbitDescription {
  std::string format;         // its format's OrbitFormat::json_name ("sp3")
  std::string orbit_class;    // orbit_class_name of its class ("precise")
  OrbitProvenance provenance;  // who made it, as its reader tells (OrbitFacts::provenance)
};

// Everything the summary of one run reports besides the input paths.
struct RunSummary {
  ProductDescription product;         // the layout, rate and time scale read
  OrbitDescription orbit;             // the orbit's format, class and provenance
  SatelliteIdentity product_satellite;  // what the product's mission attribute names
  SatelliteIdentity orbit_satellite;    // what the orbit file names
  double semi_major_axis = 0.0;       // m, the product's reference ellipsoid
  double flattening = 0.0;            // the product's reference ellipsoid
  std::string ellipsoid_source;       // where it came from: "attribute", "mission default" or "option"
  std::string ellipsoid_name;         // the named ellipsoid it is ("wgs84"); empty when given by its numbers
  std::uint64_t product_epochs = 0;   // length of the product's "time" dimension
  EpochCounts counts;                 // skipped epochs by reason, warnings, ssha fills
  DifferenceStatistics differences;   // over the compared epochs; count() is their number
  double rms_mm = 0.0;                // mm, the value the report's final line prints
  DifferenceEstimates estimates;      // radial and time-tag biases, along- and cross-track spread
  // The product and the orbit as a pair of position sources (the product the
  // reference, its epochs rounded time tags): the radial fit, the time
  // offset and the translations. Kept only when asked for
  // (ComparisonSettings::signatures): a -diffs file takes the estimates alone.
  std::optional<SignatureAccumulator> signatures;
};
