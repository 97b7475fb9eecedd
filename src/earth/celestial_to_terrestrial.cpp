#include "earth/celestial_to_terrestrial.hpp"

#include <erfa.h>
#include <erfam.h>

#include "time/time_constants.hpp"

namespace {

// The Julian Date of J2000.0 (2000-01-01 12:00:00 TT), the origin of the
// orbit table's epochs on every scale, days: ERFA's own constant.
constexpr double kJdOfJ2000 = ERFA_DJ00;
// Seconds in a day, as ERFA's fraction of a date counts them.
constexpr double kSecondsPerDayReal = static_cast<double>(kSecondsPerDay);

Rotation identity() { return {{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}}; }

}  // namespace

Rotation celestial_to_terrestrial(double epoch, const EarthOrientation& eo) {
  // TAI seconds since 2000-01-01 12:00:00 TAI, then TT and UT1 in days
  // since J2000.0 of their own scales.
  const double tai = epoch + kTaiMinusGpsSeconds;
  const double tt_days = (tai + kTtMinusTaiSeconds) / kSecondsPerDayReal;
  const double ut1_days = (tai + eo.ut1_minus_tai) / kSecondsPerDayReal;
  double x = 0.0;
  double y = 0.0;
  eraXy06(kJdOfJ2000, tt_days, &x, &y);
  x += eo.dx;
  y += eo.dy;
  const double s = eraS06(kJdOfJ2000, tt_days, x, y);
  double rc2i[3][3];
  eraC2ixys(x, y, s, rc2i);
  const double era = eraEra00(kJdOfJ2000, ut1_days);
  double rpom[3][3];
  eraPom00(eo.xp, eo.yp, eraSp00(kJdOfJ2000, tt_days), rpom);
  Rotation rc2t;
  eraC2tcio(rc2i, era, rpom, rc2t.m);
  return rc2t;
}

Rotation celestial_frame_to_gcrs(ReferenceFrame frame) {
  if (frame != ReferenceFrame::kEme2000) return identity();
  // The frame bias is the same at every date: taken at J2000.0.
  double rb[3][3];
  double rp[3][3];
  double rbp[3][3];
  eraBp06(kJdOfJ2000, 0.0, rb, rp, rbp);
  Rotation to_gcrs;
  eraTr(rb, to_gcrs.m);
  return to_gcrs;
}

Rotation composed(const Rotation& a, const Rotation& b) {
  Rotation ab;
  // ERFA's arguments are not const: copies of the two.
  Rotation a_copy = a;
  Rotation b_copy = b;
  eraRxr(a_copy.m, b_copy.m, ab.m);
  return ab;
}

void rotate(const Rotation& r, const double p[3], double out[3]) {
  Rotation r_copy = r;
  double p_copy[3] = {p[0], p[1], p[2]};
  eraRxp(r_copy.m, p_copy, out);
}
