#include "report/orbit_signatures.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <numbers>

#include "time/civil_date.hpp"
#include "time/leap_seconds.hpp"
#include "time/time_constants.hpp"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMillimetresPerMetre = 1000.0;
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
constexpr double kTurn = 2.0 * std::numbers::pi;  // rad
// The Helmert unknowns' units in metres of displacement: a translation in
// mm, a scale in parts per 1e9 of the position, a rotation in
// milliarcseconds. In them the normal matrix is balanced (its columns some
// 1e-3 to 4e-2 m at a radius of 7e6 m), where metres and radians would
// spread its entries over 27 orders of magnitude.
constexpr double kMetresPerMillimetre = 1e-3;
constexpr double kPerPpb = 1e-9;
constexpr double kRadiansPerMas = std::numbers::pi / (180.0 * 3600.0 * 1000.0);

// The radial fit's unknowns: b, C1, S1, C2, S2 (m), then tau in ms, which
// keeps the entries of its equations alike in size (v in m/ms some 7, where
// m/s would make v^2 5e7 times the radial rows' entries).
constexpr double kSecondsPerMillisecond = 1e-3;
constexpr double kMicrosecondsPerMillisecond = 1e3;
constexpr double kMicrosecondsPerSecond = 1e6;
// A uniform error over one step has the variance step^2 / 12.
constexpr double kUniformVarianceDivisor = 12.0;
constexpr std::size_t kRadialTerms = 5;
constexpr std::size_t kRadialUnknowns = kRadialTerms + 1;
constexpr std::size_t kTau = kRadialTerms;
constexpr std::size_t kHelmertTranslations = 3;  // the Helmert unknowns: T alone ...
constexpr std::size_t kHelmertMost = 7;          // ... or T, s and R
// The doubles of an epoch's or a second's sums (BlockEquations): g then m.
constexpr std::size_t kRadialStride = kRadialUnknowns + kRadialUnknowns * kRadialUnknowns;
constexpr std::size_t kHelmertStride = kHelmertMost + kHelmertMost * kHelmertMost;

// Value and standard error of theta_j scaled by `unit`, over `epochs`.
Estimate scaled(const BlockEquations::Solution& s, std::size_t j, double unit, std::uint64_t epochs) {
  if (!s.solved) return {kNaN, kNaN, epochs};
  std::array<double, kMaxSmallSystem> w{};
  w[j] = 1.0;
  const double variance = s.variance(std::span<const double>(w.data(), s.theta.size()));
  return {s.theta[j] * unit, std::sqrt(variance) * std::fabs(unit), epochs};
}

// The amplitude sqrt(C^2 + S^2) and the phase atan2(S, C) of the terms
// C cos(k u) + S sin(k u) = A cos(k u - phase) of unknowns c and c + 1, with
// their standard errors by the delta method: the blocks' shares weighted by
// the derivatives (C, S) / A and (-S, C) / A^2. The phase's error holds only
// while it is small against a radian, that is where A is well above its own
// standard error; at A = 0 the phase is undefined (NaN), and so is the
// amplitude's error.
RadialHarmonic harmonic(const BlockEquations::Solution& s, std::size_t c, std::uint64_t epochs) {
  if (!s.solved) return {{kNaN, kNaN, epochs}, {kNaN, kNaN, epochs}};
  const double cc = s.theta[c], ss = s.theta[c + 1];
  const double a = std::hypot(cc, ss);
  if (!(a > 0.0)) return {{0.0, kNaN, epochs}, {kNaN, kNaN, epochs}};
  double phase = std::atan2(ss, cc);
  if (phase < 0.0) phase += kTurn;
  std::array<double, kRadialUnknowns> wa{}, wp{};
  wa[c] = cc / a;
  wa[c + 1] = ss / a;
  wp[c] = -ss / (a * a);
  wp[c + 1] = cc / (a * a);
  return {{a * kMillimetresPerMetre, std::sqrt(s.variance(wa)) * kMillimetresPerMetre, epochs},
          {phase * kDegreesPerRadian, std::sqrt(s.variance(wp)) * kDegreesPerRadian, epochs}};
}

// The radial fit of `equations`; with `rounded_epochs`, the time offset's
// variance gains the step of the double `largest_ttai` squared over 12.
RadialFit radial_fit(const BlockEquations& equations, bool rounded_epochs, double largest_ttai) {
  const BlockEquations::Solution s = equations.solve();
  const std::uint64_t n = equations.epochs();
  RadialFit fit;
  fit.epochs = n;
  fit.bias_mm = scaled(s, 0, kMillimetresPerMetre, n);
  fit.once = harmonic(s, 1, n);
  fit.twice = harmonic(s, 3, n);
  fit.time_offset_us = scaled(s, kTau, kMicrosecondsPerMillisecond, n);
  if (rounded_epochs) {
    const double step =
        (std::nextafter(largest_ttai, std::numeric_limits<double>::infinity()) - largest_ttai) * kMicrosecondsPerSecond;
    const double e = fit.time_offset_us.spread;
    fit.time_offset_us.spread = std::sqrt(e * e + step * step / kUniformVarianceDivisor);
  }
  return fit;
}

// "YYYY-MM-DD" of `days` since 1970-01-01.
std::string day_text(std::int64_t days) {
  const CivilDate d = civil_from_days(days);
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(d.year), d.month, d.day);
  return text;
}

}  // namespace

namespace {

// The rows one epoch adds to the fits' sums (BlockEquations): g then m.
struct EpochRows {
  std::array<double, kRadialStride> radial{};
  std::array<double, kHelmertStride> helmert{};  // the first helmert_stride(p) used
};

constexpr std::size_t stride_of(std::size_t p) { return p + p * p; }

// The rows of the usable epoch `t` for a Helmert fit of `p` unknowns.
void form_rows(const PairTerms& t, std::size_t p, EpochRows* rows) {
  const double rdot = t.radial_rate * kSecondsPerMillisecond;  // m/ms
  const double speed = t.along_speed * kSecondsPerMillisecond;  // m/ms

  // The radial fit's terms: rows f_j (radial - f . beta - rdot tau) for the
  // basis f = (1, cos u, sin u, cos 2u, sin 2u), then v (along - v tau).
  const double cos_2u = t.cos_u * t.cos_u - t.sin_u * t.sin_u;
  const double sin_2u = 2.0 * t.sin_u * t.cos_u;
  const double f[kRadialTerms] = {1.0, t.cos_u, t.sin_u, cos_2u, sin_2u};
  double* g = rows->radial.data();
  double* m = g + kRadialUnknowns;
  for (std::size_t j = 0; j < kRadialTerms; ++j) {
    g[j] = f[j] * t.radial;
    for (std::size_t k = 0; k < kRadialTerms; ++k) m[j * kRadialUnknowns + k] = f[j] * f[k];
    m[j * kRadialUnknowns + kTau] = f[j] * rdot;
  }
  g[kTau] = speed * t.along_track;
  m[kTau * kRadialUnknowns + kTau] = speed * speed;

  // The Helmert rows: d = T + s r + R x r, in mm, ppb and mas.
  const double* r = t.position;
  const double x = r[0] * kRadiansPerMas, y = r[1] * kRadiansPerMas, z = r[2] * kRadiansPerMas;
  const double a[3][kHelmertMost] = {
      {kMetresPerMillimetre, 0.0, 0.0, r[0] * kPerPpb, 0.0, z, -y},
      {0.0, kMetresPerMillimetre, 0.0, r[1] * kPerPpb, -z, 0.0, x},
      {0.0, 0.0, kMetresPerMillimetre, r[2] * kPerPpb, y, -x, 0.0},
  };
  const double* d = t.difference;
  double* hg = rows->helmert.data();
  double* hm = hg + p;
  for (std::size_t j = 0; j < p; ++j) {
    hg[j] = a[0][j] * d[0] + a[1][j] * d[1] + a[2][j] * d[2];
    for (std::size_t k = 0; k < p; ++k) hm[j * p + k] = a[0][j] * a[0][k] + a[1][j] * a[1][k] + a[2][j] * a[2][k];
  }
}

// Adds `count` values of `rows` to `into`, element by element, as
// BlockEquations adds an epoch's terms.
void accumulate_rows(double* into, const double* rows, std::size_t count) {
  for (std::size_t j = 0; j < count; ++j) into[j] += rows[j];
}

// The epochs a second, on average, from which a run's sums by seconds are
// formed apart (SignatureSums).
constexpr std::size_t kDenseEpochsPerSecond = 2;

// The second of TAI the epoch `ttai` (s) lies in (block_equations.hpp).
std::int64_t second_of(double ttai) { return static_cast<std::int64_t>(std::floor(ttai)); }

}  // namespace

void SignatureSums::clear() {
  sparse_.clear();
  head_ttai_.clear();
  head_radial_.clear();
  head_helmert_.clear();
  seconds_.clear();
  radial_.clear();
  helmert_.clear();
}

SignatureAccumulator::SignatureAccumulator(const SignatureSettings& settings)
    : settings_(settings),
      utc_(current_leap_seconds()),
      radial_(kRadialUnknowns),
      helmert_(settings.helmert_parameters == static_cast<int>(kHelmertMost) ? kHelmertMost : kHelmertTranslations) {}

bool SignatureAccumulator::day_of(double ttai, std::int64_t* day) const {
  // An epoch within a leap second (23:59:60) belongs to the day it ends.
  double utc = 0.0;
  if (!utc_.convert(ttai, &utc) && !utc_.convert(ttai - 1.0, &utc)) return false;
  *day = static_cast<std::int64_t>(std::floor(utc / static_cast<double>(kSecondsPerDay))) + kDays1970To2000;
  return true;
}

SignatureAccumulator::Day& SignatureAccumulator::day_equations(std::int64_t day) {
  for (std::size_t i = days_.size(); i-- > 0;) {
    if (days_[i].day == day) return days_[i];
  }
  return days_.emplace_back(Day{day, BlockEquations(kRadialUnknowns)});
}

void SignatureAccumulator::add_rows(double ttai, const double* radial, const double* helmert) {
  radial_.add(ttai, radial, radial + kRadialUnknowns);
  largest_ttai_ = std::max(largest_ttai_, std::fabs(ttai));
  if (second_has_day_) {
    Day& d = day_equations(second_day_);
    d.radial.add(ttai, radial, radial + kRadialUnknowns);
    d.largest_ttai = std::max(d.largest_ttai, std::fabs(ttai));
  }
  helmert_.add(ttai, helmert, helmert + helmert_.unknowns());
}

void SignatureAccumulator::add(const PairTerms& t) {
  if (!t.usable) return;
  EpochRows rows;
  form_rows(t, helmert_.unknowns(), &rows);
  // The day of the epoch's second, from the second's first epoch.
  const std::int64_t second = second_of(t.ttai);
  if (!in_second_ || second != second_) {
    in_second_ = true;
    second_ = second;
    second_has_day_ = day_of(t.ttai, &second_day_);
  }
  add_rows(t.ttai, rows.radial.data(), rows.helmert.data());
}

void SignatureAccumulator::reduce(std::span<const PairTerms> terms, SignatureSums* sums) const {
  sums->clear();
  // Fewer than two epochs a second on average: the terms as they are.
  std::size_t usable = 0, seconds = 0;
  std::int64_t last_second = 0;
  for (const PairTerms& t : terms) {
    if (!t.usable) continue;
    const std::int64_t second = second_of(t.ttai);
    seconds += usable == 0 || second != last_second;
    last_second = second;
    ++usable;
  }
  if (usable < kDenseEpochsPerSecond * seconds) {
    for (const PairTerms& t : terms) {
      if (t.usable) sums->sparse_.push_back(t);
    }
    return;
  }
  const std::size_t p = helmert_.unknowns();
  const std::size_t helmert_stride = stride_of(p);
  bool head = true;
  EpochRows rows;
  for (const PairTerms& t : terms) {
    if (!t.usable) continue;
    const std::int64_t second = second_of(t.ttai);
    if (head) {
      if (sums->head_ttai_.empty()) {
        sums->head_second_ = second;
        sums->head_has_day_ = day_of(t.ttai, &sums->head_day_);
      }
      if (second == sums->head_second_) {
        form_rows(t, p, &rows);
        sums->head_ttai_.push_back(t.ttai);
        sums->head_radial_.insert(sums->head_radial_.end(), rows.radial.begin(), rows.radial.end());
        sums->head_helmert_.insert(sums->head_helmert_.end(), rows.helmert.begin(),
                                   rows.helmert.begin() + static_cast<std::ptrdiff_t>(helmert_stride));
        continue;
      }
      head = false;
    }
    if (sums->seconds_.empty() || sums->seconds_.back().sums.second != second) {
      SignatureSums::Second s;
      s.sums = {second, 0, t.ttai, std::numeric_limits<double>::quiet_NaN()};
      s.has_day = day_of(t.ttai, &s.day);
      sums->seconds_.push_back(s);
      sums->radial_.resize(sums->radial_.size() + kRadialStride, 0.0);
      sums->helmert_.resize(sums->helmert_.size() + helmert_stride, 0.0);
    }
    SignatureSums::Second& s = sums->seconds_.back();
    if (std::isnan(s.sums.next_ttai) && t.ttai != s.sums.first_ttai) s.sums.next_ttai = t.ttai;
    ++s.sums.epochs;
    s.largest_ttai = std::max(s.largest_ttai, std::fabs(t.ttai));
    form_rows(t, p, &rows);
    accumulate_rows(sums->radial_.data() + sums->radial_.size() - kRadialStride, rows.radial.data(), kRadialStride);
    accumulate_rows(sums->helmert_.data() + sums->helmert_.size() - helmert_stride, rows.helmert.data(), helmert_stride);
  }
}

void SignatureAccumulator::add_second(const SignatureSums::Second& s, const double* radial, const double* helmert) {
  radial_.add_second(s.sums, radial);
  largest_ttai_ = std::max(largest_ttai_, s.largest_ttai);
  in_second_ = true;
  second_ = s.sums.second;
  second_has_day_ = s.has_day;
  second_day_ = s.day;
  if (s.has_day) {
    Day& d = day_equations(s.day);
    d.radial.add_second(s.sums, radial);
    d.largest_ttai = std::max(d.largest_ttai, s.largest_ttai);
  }
  helmert_.add_second(s.sums, helmert);
}

void SignatureAccumulator::merge(const SignatureSums& sums) {
  for (const PairTerms& t : sums.sparse_) add(t);
  const std::size_t helmert_stride = stride_of(helmert_.unknowns());
  if (!sums.head_ttai_.empty() && (!in_second_ || sums.head_second_ != second_)) {
    in_second_ = true;
    second_ = sums.head_second_;
    second_has_day_ = sums.head_has_day_;
    second_day_ = sums.head_day_;
  }
  for (std::size_t i = 0; i < sums.head_ttai_.size(); ++i) {
    add_rows(sums.head_ttai_[i], sums.head_radial_.data() + i * kRadialStride,
             sums.head_helmert_.data() + i * helmert_stride);
  }
  for (std::size_t i = 0; i < sums.seconds_.size(); ++i) {
    add_second(sums.seconds_[i], sums.radial_.data() + i * kRadialStride, sums.helmert_.data() + i * helmert_stride);
  }
}

OrbitSignatures SignatureAccumulator::result() const {
  OrbitSignatures out;
  out.settings = settings_;
  out.radial = radial_fit(radial_, settings_.rounded_epochs, largest_ttai_);
  for (const Day& d : days_) {
    out.days.push_back({day_text(d.day), radial_fit(d.radial, settings_.rounded_epochs, d.largest_ttai)});
  }
  const BlockEquations::Solution s = helmert_.solve();
  const std::uint64_t n = helmert_.epochs();
  HelmertFit& h = out.helmert;
  h.parameters = static_cast<int>(helmert_.unknowns());
  h.epochs = n;
  for (std::size_t c = 0; c < kHelmertTranslations; ++c) h.translation_mm[c] = scaled(s, c, 1.0, n);
  if (helmert_.unknowns() == kHelmertMost) {
    h.scale_ppb = scaled(s, 3, 1.0, n);
    for (std::size_t c = 0; c < 3; ++c) h.rotation_mas[c] = scaled(s, 4 + c, 1.0, n);
  } else {
    h.scale_ppb = {kNaN, kNaN, n};
    for (Estimate& rotation : h.rotation_mas) rotation = {kNaN, kNaN, n};
  }
  return out;
}

OrbitSignatures orbit_signatures(std::span<const PairEpoch> epochs, const SignatureSettings& settings) {
  SignatureAccumulator accumulator(settings);
  for (const PairEpoch& e : epochs) accumulator.add(e);
  return accumulator.result();
}
