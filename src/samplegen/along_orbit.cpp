#include "along_orbit.hpp"

#include <GeographicLib/Constants.hpp>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "angles.hpp"
#include "gps_time.hpp"
#include "io/process_exit.hpp"
#include "numerics/interporb.hpp"
#include "orbit/orbit_format.hpp"
#include "orbit/orbit_gap.hpp"
#include "orbit/readposvekfile.hpp"
#include "packed_product.hpp"
#include "posvek_writer.hpp"
#include "product_writer.hpp"
#include "sample_layouts.hpp"
#include "ssha_signal.hpp"

namespace samplegen {
namespace {

// The packing of a product along a real orbit, fine enough that quelmar's
// differences show the orbit's interpolation, not the packing:
//   latitude 5e-8 deg (the finest that holds +-90 deg in int32): at most
//     3.4 mm along the meridian 7700 km from the Earth's centre, under
//     0.01 mm of it radially (the geodetic and geocentric verticals differ by
//     under 2.8e-3 rad), nothing in height;
//   longitude 1e-7 deg when stored in [-180, 180); 2e-7 deg in [0, 360),
//     whose 360 deg do not fit int32 at 1e-7: at most 6.7 or 13 mm east-west,
//     nothing radially at first order;
//   altitude 1e-4 m about a whole-kilometre offset: at most 0.05 mm.
constexpr double kOrbitLatitudeScale = 5e-8;          // deg per unit
constexpr double kOrbitSignedLongitudeScale = 1e-7;   // deg per unit, [-180, 180)
constexpr double kOrbitLongitudeScale = 2e-7;         // deg per unit, [0, 360)
constexpr double kOrbitAltitudeScale = 1e-4;          // m per unit
constexpr double kAltitudeOffsetStep = 1000.0;        // m: offsets are whole kilometres
constexpr double kSecondsPerMicrosecond = 1e-6;
constexpr double kMetresPerMillimetre = 1e-3;
// The product span at a rate without --product-duration, at most, s: an hour,
// about the length of a pass or half-orbit file of the missions, where a
// whole orbit file at 20 Hz would give millions of epochs.
constexpr double kDefaultRateSpan = 3600.0;
// The ellipsoid of the product: WGS 84, as the synthetic products have it.
const Ellipsoid kProductEllipsoid{GeographicLib::Constants::WGS84_a(), GeographicLib::Constants::WGS84_f()};

// Ends the process with kExitFailure after "quelmar-samplegen: " and the
// printf-style message on standard error.
[[noreturn]] __attribute__((format(printf, 1, 2))) void fail(const char* format, ...) {
  std::fputs("quelmar-samplegen: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  exit_process(kExitFailure);
}

// The orbit of `o`, read by quelmar's reader of its format; ends the process
// (the reader having named the file and the fault) when it cannot be read.
OrbitTable read_orbit(const Options& o) {
  OrbitTable orbit;
  const OrbitFormat& format = *o.real_orbit_format();
  OrbitFacts facts;
  const OrbitRequest request{o.satellite.empty() ? nullptr : o.satellite.c_str(),
                             o.doris_time.empty() ? nullptr : o.doris_time.c_str()};
  if (format.read(&orbit, o.real_orbit_path().c_str(), request, &facts) != 0) {
    exit_process(kExitFailure);
  }
  if (const std::string inertial = inertial_frame_refusal(o.real_orbit_path().c_str(), facts); !inertial.empty())
    fail("%s", inertial.c_str());
  if (orbit.size() < kOrbitOrder + 1) {
    fail("%s holds %d records of the satellite; interpolating needs at least %d", o.real_orbit_path().c_str(),
         orbit.size(), kOrbitOrder + 1);
  }
  return orbit;
}

// Packs `value` / `scale` to the nearest integer (ties away from zero).
long pack(double value, double scale) { return std::lround(value / scale); }

// The product along `orbit` at the epochs `time_tai`: quelmar's interpolation
// at each epoch's GPS time less the lateness, on the product's ellipsoid;
// heights with `altitude_bias` (m); packed finely, or as the layout of `o`
// fixes it.
PackedProduct pack_along(const Options& o, const OrbitTable& orbit, std::vector<double> time_tai,
                         double altitude_bias) {
  const std::size_t n = time_tai.size();
  const double late = o.late_us * kSecondsPerMicrosecond;
  std::vector<double> lat(n), lon(n), h(n);
  for (std::size_t i = 0; i < n; ++i) {
    double xyz[3], llh[3];
    // The GPS epoch a reader derives from the stored epoch, less the lateness.
    const double t = gps_from_tai(time_tai[i]) - late;
    if (interporb(xyz, llh, nullptr, orbit.view(), t, kProductEllipsoid) != 0) {
      fail("cannot interpolate the orbit of %s at ttai = %f", o.real_orbit_path().c_str(), time_tai[i]);
    }
    lat[i] = llh[0];
    lon[i] = llh[1];
    h[i] = llh[2] + altitude_bias;
  }
  PackedProduct p;
  p.title = "Sample altimetry product along the orbit of " +
            std::filesystem::path(o.real_orbit_path()).filename().string() + ", WGS 84 geodetic positions";
  p.semi_major_axis = kProductEllipsoid.semi_major_axis;
  p.flattening = kProductEllipsoid.flattening;
  const auto [lowest_h, highest_h] = std::minmax_element(h.begin(), h.end());
  if (const Packing* fixed = fixed_packing(o.layout)) {
    set_packing(p, *fixed);
  } else {
    p.latitude_scale = kOrbitLatitudeScale;
    p.longitude_scale = o.signed_longitudes ? kOrbitSignedLongitudeScale : kOrbitLongitudeScale;
    p.altitude_scale = kOrbitAltitudeScale;
    p.altitude_offset = std::round((*lowest_h + *highest_h) / 2.0 / kAltitudeOffsetStep) * kAltitudeOffsetStep;
  }
  const long full_turn = std::lround(kTurnDegrees / p.longitude_scale);
  const long half_turn = full_turn / 2;
  SshaSignal ssha(o.seed);
  for (std::size_t i = 0; i < n; ++i) {
    const double altitude = std::round((h[i] - p.altitude_offset) / p.altitude_scale);
    if (!packable(altitude, p.fill)) {
      fail("altitude %f m at ttai = %f cannot be packed about %.0f m: the heights along %s span too much",
           h[i], time_tai[i], p.altitude_offset, o.real_orbit_path().c_str());
    }
    // xyz2gd gives (-180, 180]; stored in [0, 360) or [-180, 180).
    const double east = lon[i] < 0.0 ? lon[i] + kTurnDegrees : lon[i];
    long packed_lon = pack(o.signed_longitudes ? lon[i] : east, p.longitude_scale);
    if (o.signed_longitudes && packed_lon >= half_turn) packed_lon -= full_turn;
    if (!o.signed_longitudes && packed_lon >= full_turn) packed_lon -= full_turn;
    p.latitude.push_back(static_cast<std::int32_t>(pack(lat[i], p.latitude_scale)));
    p.longitude.push_back(static_cast<std::int32_t>(packed_lon));
    p.altitude.push_back(static_cast<std::int32_t>(altitude));
    const std::optional<double> value = ssha.next(lat[i], east);
    p.ssha.push_back(value ? static_cast<std::int32_t>(pack(*value, p.ssha_scale)) : p.fill);
  }
  p.time_tai = std::move(time_tai);
  return p;
}

// The records of `orbit` to write as pos_vek: all but those of the gap of
// `o`, which must lie inside the orbit keeping its first and last records.
OrbitTable records_outside_gap(const Options& o, const OrbitTable& orbit) {
  const double t0 = orbit.t.front();
  const double span = orbit.t.back() - t0;
  if (o.gap_duration < 0.0 ||
      (o.gap_duration > 0.0 && !(o.gap_start > 0.0 && o.gap_start + o.gap_duration < span))) {
    fail("the orbit gap must lie inside the orbit of %s (its records span 0 to %.9g s), keeping its first and "
         "last records",
         o.real_orbit_path().c_str(), span);
  }
  OrbitTable kept;
  for (std::int32_t r = 0; r < orbit.size(); ++r) {
    const double offset = orbit.t[r] - t0;
    if (offset >= o.gap_start && offset < o.gap_start + o.gap_duration) continue;
    kept.append(orbit.t[r], orbit.x[r], orbit.y[r], orbit.z[r]);
  }
  if (kept.size() > kPosvekMaxRecords) {
    fail("an orbit of %d records is more than quelmar reads from a pos_vek file (%d): read %s with quelmar "
         "itself, or leave out --orbit",
         kept.size(), kPosvekMaxRecords, o.real_orbit_path().c_str());
  }
  return kept;
}

}  // namespace

std::vector<double> epochs_along_orbit(const Options& o, const OrbitTable& orbit) {
  const std::string& path = o.real_orbit_path();
  const double t0 = orbit.t.front();
  const double span = orbit.t.back() - t0;
  const bool duration_given = !std::isnan(o.product_duration);
  const double start = o.product_start;
  // Without --product-duration the span runs to the last record, with it, or
  // at a rate for at most kDefaultRateSpan (its end left out).
  const bool capped = !duration_given && !o.at_records && span - start > kDefaultRateSpan;
  const bool to_last_record = !duration_given && !capped;
  const double end = duration_given ? start + o.product_duration : capped ? start + kDefaultRateSpan : span;
  if (!(start >= 0.0 && end <= span && (!duration_given || o.product_duration > 0.0))) {
    fail("the product span (%.9g to %.9g s after the first record) must lie inside the orbit of %s (its records "
         "span 0 to %.9g s)",
         start, end, path.c_str(), span);
  }
  const auto inside_span = [&](double offset) {
    return offset >= start && (to_last_record ? offset <= end : offset < end);
  };
  const double first_tai = tai_from_gps(t0);
  std::vector<double> tai;
  if (o.at_records) {
    std::int64_t chosen = 0;
    for (std::int32_t r = 0; r < orbit.size(); ++r) {
      if (!inside_span(orbit.t[r] - t0)) continue;
      if (chosen++ % o.record_step == 0) tai.push_back(tai_from_gps(orbit.t[r]) + o.record_offset);
    }
  } else {
    // Each epoch from its index, not by accumulation, so no error builds up.
    for (std::int64_t i = 0;; ++i) {
      const double offset = start + static_cast<double>(i) / o.rate;
      if (!inside_span(offset)) break;
      tai.push_back(first_tai + offset);
    }
  }
  const double late = o.late_us * kSecondsPerMicrosecond;
  // The GPS time at which the position of `epoch` is taken, s.
  const auto position_time = [&](double epoch) { return gps_from_tai(epoch) - late; };
  const auto inside_orbit = [&](double epoch) {
    const double t = position_time(epoch);
    return t >= t0 && t <= orbit.t.back();
  };
  // A span left to its default drops the epochs at its ends whose positions,
  // moved by the lateness or the record offset, fall outside the orbit; a
  // span given must hold none.
  auto first = tai.begin();
  auto last = tai.end();
  if (!o.product_start_given) {
    while (first != last && !inside_orbit(*first)) ++first;
  }
  if (!duration_given) {
    while (last != first && !inside_orbit(*(last - 1))) --last;
  }
  tai.erase(last, tai.end());
  tai.erase(tai.begin(), first);
  if (tai.empty()) fail("the product span holds no product epoch along the orbit of %s", path.c_str());
  // Where the 8 records around an epoch reach across a hole of the orbit (a
  // missing stretch of records), its polynomial runs far from the true orbit:
  // such epochs are left out, as quelmar leaves them out of its comparison.
  const OrbitGapCheck holes(orbit.view());
  std::vector<double> kept;
  std::vector<double> left_out;  // s after the first record
  for (const double epoch : tai) {
    const double t = position_time(epoch);
    if (!inside_orbit(epoch)) {
      fail("the product epoch %.9g s after the first record (its position taken at %.9g s) lies outside the "
           "orbit of %s (its records span 0 to %.9g s): give %s",
           epoch - first_tai, t - t0, path.c_str(), span,
           t < t0 ? "a later --product-start" : "a shorter --product-duration");
    }
    if (holes.spans_gap(t)) {
      left_out.push_back(epoch - first_tai);
    } else {
      kept.push_back(epoch);
    }
  }
  if (!left_out.empty()) {
    std::fprintf(stderr,
                 "quelmar-samplegen: %zu product epochs (%.9g to %.9g s after the first record) left out: the orbit "
                 "of %s has a hole there\n",
                 left_out.size(), left_out.front(), left_out.back(), path.c_str());
  }
  if (kept.empty()) fail("every product epoch lies at a hole in the orbit of %s", path.c_str());
  return kept;
}

void write_along_real_orbit(const Options& o) {
  const OrbitTable orbit = read_orbit(o);
  std::vector<double> time_tai = epochs_along_orbit(o, orbit);
  const std::optional<OrbitTable> written =
      o.orbit_given ? std::optional<OrbitTable>(records_outside_gap(o, orbit)) : std::nullopt;
  const double altitude_bias = o.bias - o.radial_bias_mm * kMetresPerMillimetre;
  const std::size_t epochs = time_tai.size();
  PackedProduct product = pack_along(o, orbit, std::move(time_tai), altitude_bias);
  if (!o.layout.empty()) {
    product.layout = o.layout;
    product.twenty_hz = !o.at_records && o.rate > 1.0;
  }
  product.conventions = o.conventions;
  if (written && !write_posvek(o.orbit_path, *written)) exit_process(kExitFailure);
  write_product(o.product_path, product);
  if (written) {
    std::printf("quelmar-samplegen: %d orbit records in %s, %zu product epochs in %s, along %s\n", written->size(),
                o.orbit_path.c_str(), epochs, o.product_path.c_str(), o.real_orbit_path().c_str());
  } else {
    std::printf("quelmar-samplegen: %zu product epochs in %s, along %s\n", epochs, o.product_path.c_str(),
                o.real_orbit_path().c_str());
  }
  exit_process(kExitSuccess);
}

}  // namespace samplegen
