// UTC for the sample products of the layouts that keep their epochs in UTC.
#pragma once

namespace samplegen {

// TAI - UTC (s) at the TAI epoch `ttai` (s since 2000-01-01 00:00:00), from
// the leap seconds of IERS Bulletin C: 10 s from 1972-01-01 (and before,
// where UTC has no whole-second offset), up to 31 s from 1997-07-01, 32 s
// from 1999, 33 s from 2006-01-01, 34 s from 2009, 35 s from 2012-07-01,
// 36 s from 2015-07-01, 37 s from 2017-01-01. Written apart from quelmar's
// own table, so that the tests compare two sources (checked against
// /usr/share/zoneinfo/leap-seconds.list when it was written).
int tai_minus_utc_at_tai(double ttai);

}  // namespace samplegen
