#include "utc_time.hpp"

namespace samplegen {
namespace {

// From this UTC epoch (s since 2000-01-01 00:00:00, 86400 to the day) on,
// TAI - UTC is `offset` s.
struct LeapStep {
  double utc;
  int offset;
};
constexpr LeapStep kSteps[] = {
    {536544000.0, 37},  // 2017-01-01
    {489024000.0, 36},  // 2015-07-01
    {394416000.0, 35},  // 2012-07-01
    {284083200.0, 34},  // 2009-01-01
    {189388800.0, 33},  // 2006-01-01
    {-31536000.0, 32},  // 1999-01-01
    {-78969600.0, 31},  // 1997-07-01
    {-126230400.0, 30},  // 1996-01-01
    {-173664000.0, 29},  // 1994-07-01
    {-205200000.0, 28},  // 1993-07-01
    {-236736000.0, 27},  // 1992-07-01
    {-283996800.0, 26},  // 1991-01-01
    {-315532800.0, 25},  // 1990-01-01
    {-378691200.0, 24},  // 1988-01-01
    {-457660800.0, 23},  // 1985-07-01
    {-520819200.0, 22},  // 1983-07-01
    {-552355200.0, 21},  // 1982-07-01
    {-583891200.0, 20},  // 1981-07-01
    {-631152000.0, 19},  // 1980-01-01
    {-662688000.0, 18},  // 1979-01-01
    {-694224000.0, 17},  // 1978-01-01
    {-725760000.0, 16},  // 1977-01-01
    {-757382400.0, 15},  // 1976-01-01
    {-788918400.0, 14},  // 1975-01-01
    {-820454400.0, 13},  // 1974-01-01
    {-851990400.0, 12},  // 1973-01-01
    {-867888000.0, 11},  // 1972-07-01
};
// s, from 1972-01-01, where whole leap seconds begin. UTC before it has no
// whole-second offset; quelmar refuses such epochs, so a product written
// there is refused rather than read wrong.
constexpr int kFirstOffset = 10;

}  // namespace

int tai_minus_utc_at_tai(double ttai) {
  // The latest step whose UTC start the epoch reaches under that step's
  // offset. (The inserted second itself has no UTC value of its own here.)
  for (const LeapStep& step : kSteps) {
    if (ttai - step.offset >= step.utc) return step.offset;
  }
  return kFirstOffset;
}

}  // namespace samplegen
