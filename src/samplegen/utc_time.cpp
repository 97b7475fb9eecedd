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
};
constexpr int kOffsetBefore2006 = 32;  // s, since 1999-01-01

}  // namespace

int tai_minus_utc_at_tai(double ttai) {
  // The latest step whose UTC start the epoch reaches under that step's
  // offset. (The inserted second itself has no UTC value of its own here.)
  for (const LeapStep& step : kSteps) {
    if (ttai - step.offset >= step.utc) return step.offset;
  }
  return kOffsetBefore2006;
}

}  // namespace samplegen
