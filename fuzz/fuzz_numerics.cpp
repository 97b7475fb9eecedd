// Fuzz target: the numerical core on arbitrary doubles, sizes and orders.
//
// The first byte chooses the part under test; the rest is a ByteStream of
// choices and values (see each part).
//  0  intlagrange: a sequence of calls sharing the kept state, on tables of
//     n = 0..30 samples (strictly increasing, sorted with ties, or unsorted),
//     orders -5..25, any derivative flag, queries inside, outside, on samples
//     and not finite. On strictly increasing tables status, value and
//     derivative must equal the reference model's bit for bit (the kept
//     weights included, through the reuse path); on any table the status is
//     one of the four, a failure leaves the outputs alone, and nothing is
//     read outside the n samples (ASan: the tables are heap blocks of exactly
//     n elements).
//  1  xyz2gd on arbitrary points and ellipsoids, half of them drawn from the
//     domain of real use below: a success must give a latitude in
//     [-90, 90], a longitude in (-180, 180] and a finite height; a refusal
//     of f < 0 or of the origin leaves the outputs alone.
//  2  interporb on a small fixed table with arbitrary coordinates, epoch and
//     ellipsoid: positions bit-identical to the reference interpolation,
//     geodetic values those of xyz2gd, velocities close to the reference
//     derivative.
//  3  the orbit gap check on arbitrary strictly increasing tables against a
//     plain model.
//
// xyz2gd ends the process when its iteration does not converge; the fuzz
// build's exit_process throws instead (process_exit_throw.hpp), so every
// input, whatever its domain, can be tried. Such an end is accepted where
// the tool allows it (status 1) except inside the domain of real use: a
// semi-major axis from kSaneSemiMajorAxisMin to kSaneSemiMajorAxisMax, a
// flattening from 0 to kSaneFlattening, and a point between
// kSaneDistanceMin and kSaneDistanceMax semi-major axes from the centre.
// There the iteration must converge (see xyz2gd_domain below).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "byte_stream.hpp"
#include "harness.hpp"
#include "numerics/interporb.hpp"
#include "numerics/intlagrange.hpp"
#include "numerics/xyz2gd.hpp"
#include "orbit/orbit_gap.hpp"
#include "process_exit_throw.hpp"
#include "reference_lagrange.hpp"

namespace {

// The reference follows the real kept state through every call.
ReferenceLagrange reference;
// False once a full computation on a table that is not strictly increasing
// has left real weights the model cannot know; true again after the next
// full computation the model can follow.
bool reference_known = true;

std::string bits(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}

// Equal as results: the same bits, or both NaN (a NaN's payload may come from
// either operand of a reordered operation).
bool same_result(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

bool strictly_increasing(const std::vector<double>& x) {
  for (std::size_t i = 0; i + 1 < x.size(); ++i) {
    if (!(x[i] < x[i + 1])) return false;
  }
  return true;
}

// A special double: the values where arithmetic changes character.
double special(ByteStream& in) {
  static const double values[] = {0.0, -0.0, 1.0, -1.0, NAN, INFINITY, -INFINITY, 1e308, -1e308, 1e-308,
                                  4.9e-324, 1e154, 1e-154, 5e8, 6378137.0, 7.2e6};
  return values[in.pick(sizeof values / sizeof values[0])];
}

double any_double(ByteStream& in) {
  switch (in.pick(4)) {
    case 0: return static_cast<double>(in.i32());
    case 1: return special(in);
    case 2: return static_cast<double>(in.i16()) * 1e3;
    default: return in.f64();
  }
}

// n abscissae of a kind chosen by the stream.
std::vector<double> make_abscissae(ByteStream& in, std::int32_t n) {
  std::vector<double> x(static_cast<std::size_t>(n));
  const unsigned kind = in.pick(5);
  if (kind <= 1) {  // strictly increasing steps (mostly: they may overflow or round away)
    static const double scales[] = {10.0, 1.0, 1e-3, 1e-300, 1e300, 1e-9};
    double t = kind == 0 ? 5e8 : any_double(in);
    const double scale = scales[in.pick(6)];
    for (double& v : x) {
      v = t;
      t += scale * (1.0 + in.u8());
    }
  } else if (kind == 2) {  // sorted raw values: ties and infinities possible
    for (double& v : x) v = any_double(in);
    for (double& v : x) {
      if (std::isnan(v)) v = 0.0;
    }
    std::sort(x.begin(), x.end());
    if (in.pick(2) == 0) {  // dedupe by nudging ties apart
      for (std::size_t i = 1; i < x.size(); ++i) {
        if (!(x[i] > x[i - 1])) x[i] = std::nextafter(x[i - 1], INFINITY);
      }
    }
  } else if (kind == 3) {  // even steps with one fault: a repeat or a step back
    for (std::int32_t i = 0; i < n; ++i) x[i] = 100.0 + 10.0 * i;
    if (n > 1) {
      const std::int32_t at = 1 + in.pick(static_cast<unsigned>(n - 1));
      x[at] = in.pick(2) == 0 ? x[at - 1] : x[at - 1] - 5.0;
    }
  } else {  // anything
    for (double& v : x) v = any_double(in);
  }
  return x;
}

std::vector<double> make_ordinates(ByteStream& in, std::int32_t n) {
  std::vector<double> y(static_cast<std::size_t>(n));
  const unsigned kind = in.pick(3);
  for (std::int32_t i = 0; i < n; ++i) {
    y[i] = kind == 0 ? 7.0e6 * std::sin(0.1 * i) : kind == 1 ? static_cast<double>(in.i16()) : any_double(in);
  }
  return y;
}

double make_query(ByteStream& in, const std::vector<double>& x, double previous) {
  const std::size_t n = x.size();
  const unsigned kind = in.pick(7);
  if (n == 0 || kind == 0) return any_double(in);
  const std::size_t i = in.pick(static_cast<unsigned>(n));
  switch (kind) {
    case 1: return x[i];
    case 2: return i + 1 < n ? x[i] + (x[i + 1] - x[i]) * (in.u16() / 65536.0) : x[i];
    case 3: return std::nextafter(x[i], in.pick(2) == 0 ? -INFINITY : INFINITY);
    case 4: return previous;
    case 5: return in.pick(2) == 0 ? std::nextafter(x[0], -INFINITY) : std::nextafter(x[n - 1], INFINITY);
    default: return special(in);
  }
}

// Heap copies of exactly the right size, so that ASan sees any read beyond them.
std::unique_ptr<double[]> exact_copy(const std::vector<double>& v) {
  std::unique_ptr<double[]> p(new double[v.size()]);
  std::copy(v.begin(), v.end(), p.get());
  return p;
}

// Brings the real and the model kept state to the same known state, so that
// each input's outcome depends on that input only.
void reset_kept_state() {
  static const double x[3] = {-3.25, 0.5, 7.0};
  static const double y[3] = {1.0, 2.0, 3.0};
  double value, deriv;
  intlagrange(&value, 3, x, y, 2, 1, 0.375, &deriv);
  reference.intlagrange(&value, 3, x, y, 2, 1, 0.375, &deriv);
  reference_known = true;
}

void fuzz_intlagrange(ByteStream& in) {
  reset_kept_state();
  std::vector<double> x, y;
  double xq = 0.0;
  const int calls = 1 + in.pick(8);
  for (int c = 0; c < calls; ++c) {
    if (c == 0 || in.pick(3) == 0) {  // a new table; otherwise new ordinates on the same abscissae
      const std::int32_t n = static_cast<std::int32_t>(in.pick(31));
      x = make_abscissae(in, n);
    }
    const std::int32_t n = static_cast<std::int32_t>(x.size());
    y = make_ordinates(in, n);
    const std::int32_t order = static_cast<std::int32_t>(in.pick(31)) - 5;
    static const std::int32_t flags[] = {1, 0, 2, -1};
    const std::int32_t derivflag = flags[in.pick(4)];
    xq = make_query(in, x, xq);

    const auto xs = exact_copy(x);
    const auto ys = exact_copy(y);
    const double untouched = -1234.5;
    double value = untouched, deriv = untouched;
    const int status = intlagrange(&value, n, xs.get(), ys.get(), order, derivflag, xq, &deriv);
    FUZZ_CHECK(status == -1 || status == 0 || status == 1 || status == 2, std::to_string(status));
    if (status != 0) {
      FUZZ_CHECK(value == untouched && deriv == untouched, "outputs written on failure");
    } else if (derivflag != 1) {
      FUZZ_CHECK(deriv == untouched, "derivative written without the flag");
    }

    // While the kept weights are unknown (after a full computation on a table
    // that is not strictly increasing) the model still knows their key, but
    // not whether their window fits this call's table: a call matching the
    // key may take either path, and is left unjudged.
    const bool key_match = derivflag == 0 && reference.n_save > 0 && order + 1 == reference.n_save &&
                           xq == reference.x_save && n >= 1 && x[0] == reference.x0_save;
    if (!reference_known && key_match) continue;
    const bool strict = strictly_increasing(x);
    const bool may_reuse = reference.reuses(n, x.data(), order, derivflag, xq);
    if (!strict && !may_reuse) {
      // The model cannot follow a full computation here; it must still be a
      // legal one: a finite query the range tests let through (a NaN
      // abscissa lets everything through), with a legal order.
      if (status == 0) {
        FUZZ_CHECK(std::isfinite(xq) && order >= 0 && order <= 19 && order < n && !(x[0] > xq) && !(xq > x[n - 1]),
                   "success outside the guards: n " + std::to_string(n) + " order " + std::to_string(order) +
                       " xq " + bits(xq) + (n > 0 ? " x[0] " + bits(x[0]) + " x[n-1] " + bits(x[n - 1]) : ""));
        reference.n_save = order + 1;
        reference.x_save = xq;
        reference.x0_save = x[0];
        reference_known = false;
      }
      continue;
    }

    double ref_value = untouched, ref_deriv = untouched;
    const int ref_status = reference.intlagrange(&ref_value, n, x.data(), y.data(), order, derivflag, xq, &ref_deriv);
    const std::string where = "n " + std::to_string(n) + " order " + std::to_string(order) + " flag " +
                              std::to_string(derivflag) + " xq " + bits(xq);
    FUZZ_CHECK(status == ref_status, where + ": status " + std::to_string(status) + " model " + std::to_string(ref_status));
    FUZZ_CHECK(same_result(value, ref_value), where + ": value " + bits(value) + " model " + bits(ref_value));
    FUZZ_CHECK(same_result(deriv, ref_deriv), where + ": derivative " + bits(deriv) + " model " + bits(ref_deriv));
    if (status == 0 && !may_reuse) reference_known = true;
  }
}

// Ellipsoids of real use and points of real use: here the conversion must
// converge. Flattenings up to 0.1 (Saturn's is 0.098, the Earth's 0.0034),
// points from half to ten semi-major axes from the centre (Earth: from deep
// inside to beyond the geostationary orbit). Outside this domain the tool
// may legitimately end with "Does not converge": near the centre, inside the
// evolute of the meridian ellipse (which reaches e^2 a / (1 - f) from the
// centre, 0.75 a at f = 0.5, ten a at f = 0.9), a point has several normals
// to the ellipsoid and Newton's method may wander among them; and far out
// the residual bound of 1e-14 a falls below the rounding of the coordinates
// themselves, so the iteration cannot settle.
// Semi-major axes from a metre to a thousand Earths: far smaller ones make
// the squares of coordinates denormal or zero.
constexpr double kSaneSemiMajorAxisMin = 1.0;  // m
constexpr double kSaneSemiMajorAxisMax = 1e9;  // m
constexpr double kSaneFlattening = 0.1;
constexpr double kSaneDistanceMin = 0.5;  // in semi-major axes
constexpr double kSaneDistanceMax = 10.0;  // in semi-major axes

bool xyz2gd_domain(double x, double y, double z, double a, double f) {
  if (!(a >= kSaneSemiMajorAxisMin && a <= kSaneSemiMajorAxisMax && f >= 0.0 && f <= kSaneFlattening)) return false;
  if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(z))) return false;
  const double r = std::sqrt(x * x + y * y + z * z);
  return r >= kSaneDistanceMin * a && r <= kSaneDistanceMax * a;
}

// Runs xyz2gd and checks what it gives. Returns the status; -1 when the
// conversion ended the process.
int checked_xyz2gd(double* lat, double* lon, double* h, double x, double y, double z, double a, double f) {
  const double untouched = -999.0;
  *lat = *lon = *h = untouched;
  const std::string where = "x " + bits(x) + " y " + bits(y) + " z " + bits(z) + " a " + bits(a) + " f " + bits(f);
  int status;
  try {
    status = xyz2gd(lat, lon, h, x, y, z, Ellipsoid{a, f});
  } catch (const ProcessExit& e) {
    FUZZ_CHECK(e.status == 1, where);
    FUZZ_CHECK(!xyz2gd_domain(x, y, z, a, f), "no convergence: " + where);
    return -1;
  }
  FUZZ_CHECK(status == 0 || status == 1, where);
  if (f < 0.0 || (x == 0.0 && y == 0.0 && z == 0.0)) {
    FUZZ_CHECK(status == 1 && *lat == untouched && *lon == untouched && *h == untouched, where);
  }
  if (status == 0) {
    FUZZ_CHECK(*lat >= -90.0 && *lat <= 90.0, "latitude " + bits(*lat) + ": " + where);
    FUZZ_CHECK(*lon > -180.0 && *lon <= 180.0, "longitude " + bits(*lon) + ": " + where);
    FUZZ_CHECK(std::isfinite(*h), "height " + bits(*h) + ": " + where);
  }
  return status;
}

void fuzz_xyz2gd(ByteStream& in) {
  double x, y, z, a, f;
  if (in.pick(2) == 0) {  // the domain of real use, densely
    a = in.pick(2) == 0 ? 6378137.0 : kSaneSemiMajorAxisMin + in.u32() * 0.25;
    f = in.pick(2) == 0 ? 0.0033528106647474805 : kSaneFlattening * (in.u32() / 4294967296.0);
    const double r = in.pick(4) == 0 ? a * kSaneDistanceMax * std::pow(in.u16() / 65536.0, 4.0)
                                     : a * (kSaneDistanceMin + (kSaneDistanceMax - kSaneDistanceMin) * (in.u16() / 65536.0));
    const double lat = (in.u32() / 4294967296.0 - 0.5) * M_PI;
    const double lon = (in.u32() / 4294967296.0) * 2.0 * M_PI;
    x = r * std::cos(lat) * std::cos(lon);
    y = r * std::cos(lat) * std::sin(lon);
    z = r * std::sin(lat);
    if (in.pick(4) == 0) x = 0.0;
    if (in.pick(4) == 0) y = 0.0;
    if (in.pick(8) == 0) z = 0.0;
  } else {
    x = any_double(in);
    y = any_double(in);
    z = any_double(in);
    a = any_double(in);
    f = in.pick(2) == 0 ? in.u32() / 4294967296.0 : any_double(in);
  }
  double lat, lon, h;
  checked_xyz2gd(&lat, &lon, &h, x, y, z, a, f);
}

// The fixed table of the interporb part: 16 records at 10 s.
constexpr std::int32_t kTableRecords = 16;
constexpr double kTableStart = 516672000.0;  // GPS s
constexpr double kTableStep = 10.0;          // s

void fuzz_interporb(ByteStream& in) {
  reset_kept_state();
  double torb[kTableRecords], X[kTableRecords], Y[kTableRecords], Z[kTableRecords];
  const unsigned kind = in.pick(2);
  for (std::int32_t i = 0; i < kTableRecords; ++i) {
    torb[i] = kTableStart + kTableStep * i;
    const double angle = 1e-3 * i;  // a circular orbit of radius 7.6e6 m
    X[i] = kind == 0 ? 7.6e6 * std::cos(angle) : any_double(in);
    Y[i] = kind == 0 ? 7.6e6 * std::sin(angle) * 0.4 : any_double(in);
    Z[i] = kind == 0 ? 7.6e6 * std::sin(angle) * 0.9 : any_double(in);
  }
  const std::int32_t n = static_cast<std::int32_t>(in.pick(2)) == 0 ? kTableRecords : in.pick(kTableRecords + 1);
  std::vector<double> tv(torb, torb + n);
  const double t = make_query(in, tv, kTableStart + 73.25);
  const double a = in.pick(2) == 0 ? 6378137.0 : any_double(in);
  const double f = in.pick(2) == 0 ? 0.0033528106647474805 : any_double(in);

  // Exact-size copies so that ASan sees reads beyond n.
  const auto ts = exact_copy(tv);
  const auto xs = exact_copy(std::vector<double>(X, X + n));
  const auto ys = exact_copy(std::vector<double>(Y, Y + n));
  const auto zs = exact_copy(std::vector<double>(Z, Z + n));
  double xyz[3], llh[3], vel[3];
  int status;
  try {
    status = interporb(xyz, llh, vel, OrbitView{ts.get(), xs.get(), ys.get(), zs.get(), n}, t, Ellipsoid{a, f});
  } catch (const ProcessExit& e) {
    FUZZ_CHECK(e.status == 1, "interporb ended with " + std::to_string(e.status));
    return;  // the conversion did not converge: checked by the xyz2gd part
  }
  FUZZ_CHECK(status == 0 || status == 1, std::to_string(status));

  const int lagrange = ReferenceLagrange::status(n, tv.data(), 7, t);
  if (lagrange != 0) {
    FUZZ_CHECK(status == 1, "interpolated outside the table");
    for (int c = 0; c < 3; ++c) FUZZ_CHECK(xyz[c] == 0.0 && llh[c] == 0.0, "outputs not zeroed");
    return;
  }
  // The kept state now holds the weights of the last coordinate's window.
  reference.keep(n, tv.data(), 7, t);
  reference_known = true;
  const double* coordinates[3] = {xs.get(), ys.get(), zs.get()};
  for (int c = 0; c < 3; ++c) {
    double value = 0.0, deriv = 0.0;
    ReferenceLagrange fresh;
    fresh.intlagrange(&value, n, tv.data(), coordinates[c], 7, 1, t, &deriv);
    FUZZ_CHECK(same_result(xyz[c], value), "coordinate " + std::to_string(c) + ": " + bits(xyz[c]) + " model " + bits(value));
    if (status == 0 && kind == 0) {
      // Velocity by another form of the derivative: equal to rounding, on
      // the scale of the terms summed (coordinates over the 10 s step).
      double scale = 0.0;
      for (std::int32_t i = 0; i < n; ++i) scale += std::fabs(coordinates[c][i]) / kTableStep;
      FUZZ_CHECK(std::fabs(vel[c] - deriv) <= 1e-13 * scale, "velocity " + bits(vel[c]) + " model " + bits(deriv));
    }
  }
  double lat, lon, h;
  const int conversion = checked_xyz2gd(&lat, &lon, &h, xyz[0], xyz[1], xyz[2], a, f);
  FUZZ_CHECK(status == (conversion == 0 ? 0 : 1), "status against the conversion's");
  if (status == 0) {
    FUZZ_CHECK(same_result(llh[0], lat) && same_result(llh[1], lon) && same_result(llh[2], h), "geodetic values");
  }
}

void fuzz_orbit_gap(ByteStream& in) {
  const std::int32_t n = static_cast<std::int32_t>(in.pick(41));
  std::vector<double> t(static_cast<std::size_t>(n));
  double v = 5e8;
  for (double& e : t) {
    e = v;
    v += in.pick(4) == 0 ? 7200.0 + in.u8() : 10.0 * (1 + in.pick(3));
  }
  const auto ts = exact_copy(t);
  const OrbitGapCheck gaps(ts.get(), n);
  const double q = make_query(in, t, 0.0);
  const bool gap = gaps.spans_gap(q);
  if (n < 8 || !(q >= t.front() && q <= t.back())) {
    FUZZ_CHECK(!gap, "a gap outside the table");
    return;
  }
  std::vector<double> intervals;
  for (std::int32_t i = 0; i + 1 < n; ++i) intervals.push_back(t[i + 1] - t[i]);
  std::sort(intervals.begin(), intervals.end());
  const std::size_t m = intervals.size();
  const double median = m % 2 == 1 ? intervals[m / 2] : (intervals[m / 2 - 1] + intervals[m / 2]) / 2.0;
  FUZZ_CHECK(median_interval(ts.get(), n) == median, "median interval");
  const std::int32_t lo = ReferenceLagrange::window(n, t.data(), 7, q);
  bool expected = false;
  for (std::int32_t i = lo; i < lo + 7; ++i) expected = expected || t[i + 1] - t[i] > 2.0 * median;
  FUZZ_CHECK(gap == expected, "gap check");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quiet_fuzzer_arguments(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteStream in(data, size);
  switch (in.pick(4)) {
    case 0: fuzz_intlagrange(in); break;
    case 1: fuzz_xyz2gd(in); break;
    case 2: fuzz_interporb(in); break;
    default: fuzz_orbit_gap(in); break;
  }
  return 0;
}
