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

SignatureAccumulator::SignatureAccumulator(const SignatureSettings& settings)
    : settings_(settings),
      radial_(kRadialUnknowns),
      helmert_(settings.helmert_parameters == static_cast<int>(kHelmertMost) ? kHelmertMost : kHelmertTranslations) {}

void SignatureAccumulator::add(const PairTerms& t) {
  if (!t.usable) return;
  const double rdot = t.radial_rate * kSecondsPerMillisecond;  // m/ms
  const double speed = t.along_speed * kSecondsPerMillisecond;  // m/ms

  // The radial fit's terms: rows f_j (radial - f . beta - rdot tau) for the
  // basis f = (1, cos u, sin u, cos 2u, sin 2u), then v (along - v tau).
  const double cos_2u = t.cos_u * t.cos_u - t.sin_u * t.sin_u;
  const double sin_2u = 2.0 * t.sin_u * t.cos_u;
  const double f[kRadialTerms] = {1.0, t.cos_u, t.sin_u, cos_2u, sin_2u};
  std::array<double, kRadialUnknowns> g{};
  std::array<double, kRadialUnknowns * kRadialUnknowns> m{};
  for (std::size_t j = 0; j < kRadialTerms; ++j) {
    g[j] = f[j] * t.radial;
    for (std::size_t k = 0; k < kRadialTerms; ++k) m[j * kRadialUnknowns + k] = f[j] * f[k];
    m[j * kRadialUnknowns + kTau] = f[j] * rdot;
  }
  g[kTau] = speed * t.along_track;
  m[kTau * kRadialUnknowns + kTau] = speed * speed;
  radial_.add(t.ttai, g.data(), m.data());
  largest_ttai_ = std::max(largest_ttai_, std::fabs(t.ttai));

  // The UTC day; an epoch within a leap second (23:59:60) belongs to the day
  // it ends, an epoch the leap-second table does not cover to none.
  if (!utc_) utc_.emplace(current_leap_seconds());
  double utc = 0.0;
  if (utc_->convert(t.ttai, &utc) || utc_->convert(t.ttai - 1.0, &utc)) {
    const std::int64_t day = static_cast<std::int64_t>(std::floor(utc / static_cast<double>(kSecondsPerDay))) + kDays1970To2000;
    Day* current = nullptr;
    for (std::size_t i = days_.size(); i-- > 0;) {
      if (days_[i].day == day) {
        current = &days_[i];
        break;
      }
    }
    if (current == nullptr) current = &days_.emplace_back(Day{day, BlockEquations(kRadialUnknowns)});
    current->radial.add(t.ttai, g.data(), m.data());
    current->largest_ttai = std::max(current->largest_ttai, std::fabs(t.ttai));
  }

  // The Helmert rows: d = T + s r + R x r, in mm, ppb and mas.
  const std::size_t p = helmert_.unknowns();
  const double* r = t.position;
  const double x = r[0] * kRadiansPerMas, y = r[1] * kRadiansPerMas, z = r[2] * kRadiansPerMas;
  const double a[3][kHelmertMost] = {
      {kMetresPerMillimetre, 0.0, 0.0, r[0] * kPerPpb, 0.0, z, -y},
      {0.0, kMetresPerMillimetre, 0.0, r[1] * kPerPpb, -z, 0.0, x},
      {0.0, 0.0, kMetresPerMillimetre, r[2] * kPerPpb, y, -x, 0.0},
  };
  const double* d = t.difference;
  std::array<double, kHelmertMost> hg{};
  std::array<double, kHelmertMost * kHelmertMost> hm{};
  for (std::size_t j = 0; j < p; ++j) {
    hg[j] = a[0][j] * d[0] + a[1][j] * d[1] + a[2][j] * d[2];
    for (std::size_t k = 0; k < p; ++k) hm[j * p + k] = a[0][j] * a[0][k] + a[1][j] * a[1][k] + a[2][j] * a[2][k];
  }
  helmert_.add(t.ttai, hg.data(), hm.data());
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
