// The signatures of orbit error in the differences between two position
// sources at common epochs: a radial bias with once- and twice-per-revolution
// terms and an along-track time offset, estimated together, over the whole
// span and per UTC day; and a Helmert transformation between the two.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "report/block_equations.hpp"
#include "report/estimate.hpp"
#include "report/pair_epoch.hpp"
#include "time/utc_from_tai.hpp"

struct SignatureSettings {
  SignatureFrame frame = SignatureFrame::kEarthFixed;
  int helmert_parameters = 3;  // 3: translations; 7: also a scale and three rotations (any other: 3)
  // The reference's epochs are doubles rounded from the instants they stand
  // for (a product's time tags, regular in time but not in doubles): the
  // time offset's variance gains the epochs' own step^2 / 12 at the largest
  // epoch, as difference_estimates.hpp explains. false for epochs that are
  // exact doubles (an orbit's records at whole or binary-fraction seconds).
  bool rounded_epochs = false;
};

// A term A cos(k u - phase) of the radial difference, k = 1 or 2 per
// revolution, u the argument of latitude.
struct RadialHarmonic {
  Estimate amplitude_mm;  // A >= 0, mm
  Estimate phase_deg;     // in [0, 360), deg: k times the argument of latitude where the term peaks
};

// The radial difference fitted as
//   radial = b + A1 cos(u - phase1) + A2 cos(2u - phase2) + rdot tau
// together with the along track as along = v tau (rdot, v: the reference's
// Earth-fixed velocity along the frame's radial and along-track axes), so
// that the time offset tau takes nothing of the radial terms and they take
// its radial share rdot tau out.
struct RadialFit {
  std::uint64_t epochs = 0;
  Estimate bias_mm;           // b, mm; > 0: the other source above the reference
  RadialHarmonic once;        // once per revolution
  RadialHarmonic twice;       // twice per revolution
  Estimate time_offset_us;    // tau, microseconds; > 0: the other source ahead along the track,
                              // its position at t the reference's of t + tau
};

// The radial fit of the epochs of one UTC day.
struct DayRadialFit {
  std::string day;  // "YYYY-MM-DD", UTC
  RadialFit fit;
};

// other = reference + T + s r + R x r (small angles; IERS Conventions 2010,
// eq. 4.3: the rotation vector R = (R1, R2, R3)), fitted by least squares to
// the Earth-fixed differences.
struct HelmertFit {
  int parameters = 3;
  std::uint64_t epochs = 0;
  Estimate translation_mm[3];  // T, mm, along X, Y, Z
  Estimate scale_ppb;          // s, 1e-9; NaN with 3 parameters
  Estimate rotation_mas[3];    // R, milliarcseconds about X, Y, Z; NaN with 3 parameters
};

struct OrbitSignatures {
  SignatureSettings settings;
  RadialFit radial;               // over every epoch
  std::vector<DayRadialFit> days;  // by UTC day, in time order
  HelmertFit helmert;
};

// The signatures of a pair, fed its common epochs in time order.
//
// The estimates solve linear equations kept by blocks of time
// (block_equations.hpp), whose standard errors allow for errors correlated
// along the track. Measured on generated pairs (a day of the synthetic
// orbit, a second orbit of it with one known error, no noise: the test
// signatures_tolerances): translations, radial bias and once-per-revolution
// amplitude come back to 2e-5 mm, the phase to 3e-5 degree, the time offset
// to 1e-6 us, the scale to 1e-6 ppb. The coverage of the standard errors
// (bench/signatures_coverage.py, 1200 pairs with random errors of 0.5 to
// 10 mm, independent or correlated over up to 10 minutes, arcs of 3 hours
// to 3 days): 95 to 98 % of each estimate within 2 standard errors; on the
// 3-hour arcs alone (1.6 revolutions; 4800 pairs, 186 to 422 of each
// estimate there) 93.8 to 97.5 %, within two binomial standard errors of
// 95 % (1.1 to 1.6 %), where the fit's six unknowns share the few
// independent stretches of the errors and each estimate counts the degrees
// of freedom they take from it (block_equations.hpp).
class SignatureAccumulator;

// The terms of consecutive epochs summed by seconds of TAI
// (block_equations.hpp), formed on any thread by SignatureAccumulator::reduce
// for its merge. Kept from run to run, its room is allocated once.
class SignatureSums {
 public:
  void clear();

 private:
  friend class SignatureAccumulator;
  struct Second {
    SecondSums sums;
    double largest_ttai = 0.0;  // s, the largest |epoch|
    bool has_day = false;       // false: the leap-second table does not cover it
    std::int64_t day = 0;       // days since 1970-01-01, UTC
  };
  // Epochs sparser than two a second (an orbit's records) gain nothing
  // from sums by seconds, whose rows are four times their terms: they are
  // kept as they are, all of them, and added one by one.
  std::vector<PairTerms> sparse_;
  // The usable epochs of the first second, added one by one: that second may
  // have begun in the epochs before. Their epochs, their rows (radial, then
  // Helmert, a stride each) and the day of the first.
  std::vector<double> head_ttai_;
  std::vector<double> head_radial_;
  std::vector<double> head_helmert_;
  std::int64_t head_second_ = 0;
  bool head_has_day_ = false;
  std::int64_t head_day_ = 0;
  std::vector<Second> seconds_;  // the seconds after it, in time order
  std::vector<double> radial_;   // the radial fit's sums, a stride per second
  std::vector<double> helmert_;  // the Helmert fit's sums, a stride per second
};

class SignatureAccumulator {
 public:
  SignatureAccumulator() : SignatureAccumulator(SignatureSettings{}) {}
  // Reads the leap-second table (current_leap_seconds), for the UTC days.
  explicit SignatureAccumulator(const SignatureSettings& settings);

  // Adds an epoch whose figures are all finite and whose frame and argument
  // of latitude exist; others are ignored.
  void add(const PairEpoch& epoch) { add(pair_terms(epoch, settings_.frame)); }
  // Adds the terms of an epoch (formed with this accumulator's frame); the
  // unusable are ignored.
  void add(const PairTerms& terms);

  // The terms `terms` of consecutive epochs (time order; the unusable are
  // ignored) summed by seconds into `sums`, for merge(). Reads nothing but
  // what the constructor set: callable on several threads at once, and
  // while merge() or add() runs on another.
  void reduce(std::span<const PairTerms> terms, SignatureSums* sums) const;
  // Adds the epochs `sums` was reduced from, which follow those added so
  // far: the same to the bit as add() of each of them, whatever the runs of
  // epochs the sums were cut into.
  void merge(const SignatureSums& sums);

  // The estimates; every figure is NaN where it cannot be formed (no epoch,
  // singular equations: fewer epochs than unknowns, an arc too short to
  // tell the terms apart), a standard error NaN where its blocks of time,
  // once merged (block_equations.hpp), are no more than the unknowns. An
  // epoch counts in the UTC day of the first epoch of its second of TAI,
  // which is its own day since TAI - UTC became whole seconds (1972), an
  // epoch within a leap second in the day it ends; one the leap-second
  // table does not cover counts in the whole span's fit alone.
  OrbitSignatures result() const;

 private:
  struct Day {
    std::int64_t day;  // days since 1970-01-01, UTC
    BlockEquations radial;
    double largest_ttai = 0.0;  // s, the largest |epoch| added
  };
  // The day of the epoch `ttai` (s), false when the table does not cover it.
  bool day_of(double ttai, std::int64_t* day) const;
  // The equations of the UTC day `day`, made when it first comes.
  Day& day_equations(std::int64_t day);
  // Adds the rows of the usable epoch `ttai` to every fit, in the day of its
  // second (in_second_ and the members after it, set).
  void add_rows(double ttai, const double* radial, const double* helmert);
  // Adds one second's sums (SignatureSums) to every fit.
  void add_second(const SignatureSums::Second& second, const double* radial, const double* helmert);

  SignatureSettings settings_;
  UtcFromTai utc_;  // the leap seconds' steps
  BlockEquations radial_;
  BlockEquations helmert_;
  double largest_ttai_ = 0.0;  // s, the largest |epoch| added
  std::vector<Day> days_;
  // The second of TAI the last epoch added lies in, and its day.
  bool in_second_ = false;
  std::int64_t second_ = 0;
  bool second_has_day_ = false;
  std::int64_t second_day_ = 0;
};

// The signatures of the common epochs `epochs` (time order) in one call.
OrbitSignatures orbit_signatures(std::span<const PairEpoch> epochs, const SignatureSettings& settings);
