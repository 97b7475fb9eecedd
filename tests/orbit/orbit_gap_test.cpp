// The orbit gap check: the median interval, and which epochs' interpolation
// windows reach across a hole.
#include "orbit/orbit_gap.hpp"

#include <gtest/gtest.h>

#include "numerics/ellipsoid.hpp"
#include "numerics/interporb.hpp"
#include "orbit/orbit_table.hpp"

#include <limits>
#include <vector>

namespace {

TEST(MedianInterval, MiddleIntervalOrMeanOfTheTwoMiddleOnes) {
  // Intervals 5, 1, 30, 2, 2: sorted 1 2 2 5 30, the middle one is 2.
  const double odd[] = {0, 5, 6, 36, 38, 40};
  EXPECT_EQ(median_interval(odd, 6), 2.0);
  // Intervals 10, 1, 3, 40: sorted 1 3 10 40, (3 + 10) / 2.
  const double even[] = {100, 110, 111, 114, 154};
  EXPECT_EQ(median_interval(even, 5), 6.5);
  const double one[] = {7, 9.5};
  EXPECT_EQ(median_interval(one, 2), 2.5);
}

// Epochs 0, 10, ..., with the intervals ending at the indices in `longer`
// stretched to `length`.
std::vector<double> table(int n, const std::vector<int>& longer, double length) {
  std::vector<double> t{0.0};
  for (int i = 1; i < n; ++i) {
    bool stretched = false;
    for (const int l : longer) stretched = stretched || l == i;
    t.push_back(t.back() + (stretched ? length : 10.0));
  }
  return t;
}

TEST(OrbitGapCheck, IntervalsOfTwiceTheMedianAreNoGap) {
  const std::vector<double> t = table(20, {10}, 20.0);  // one record missing between indices 9 and 10
  const OrbitGapCheck gaps(t.data(), 20);
  for (double s = t.front(); s <= t.back(); s += 0.5) EXPECT_FALSE(gaps.spans_gap(s)) << s;
}

TEST(OrbitGapCheck, EpochsWhoseWindowHoldsALongerInterval) {
  // The interval from index 9 (t 90) to index 10 (t 120.5) is a hole. An
  // epoch in the interval starting at index k uses indices k-3 ... k+4,
  // clamped to 0 ... 19.
  const std::vector<double> t = table(20, {10}, 30.5);
  const OrbitGapCheck gaps(t.data(), 20);
  EXPECT_FALSE(gaps.spans_gap(55.0));   // k = 5: indices 2 ... 9
  EXPECT_TRUE(gaps.spans_gap(65.0));    // k = 6: indices 3 ... 10
  EXPECT_TRUE(gaps.spans_gap(100.0));   // inside the hole
  EXPECT_TRUE(gaps.spans_gap(145.5));   // k = 12: indices 9 ... 16
  EXPECT_FALSE(gaps.spans_gap(155.5));  // k = 13: indices 10 ... 17
  // Epochs equal to a sample: the window the interpolation takes for them.
  EXPECT_FALSE(gaps.spans_gap(60.0));   // the interval starting at index 5
  EXPECT_TRUE(gaps.spans_gap(70.0));    // k = 6
}

TEST(OrbitGapCheck, ClampedWindowsAtTheEnds) {
  // A hole between indices 2 and 3 (t 20 and 70) is in the window of every
  // epoch up to the interval starting at index 5, clamped to 0 ... 7 for the
  // first ones.
  const std::vector<double> t = table(20, {3}, 50.0);
  const OrbitGapCheck gaps(t.data(), 20);
  EXPECT_TRUE(gaps.spans_gap(0.0));
  EXPECT_TRUE(gaps.spans_gap(95.0));    // k = 5: indices 2 ... 9
  EXPECT_FALSE(gaps.spans_gap(105.0));  // k = 6: indices 3 ... 10
}

TEST(OrbitGapCheck, NoCheckWhereInterpolationCannotWork) {
  const std::vector<double> seven = table(7, {3}, 100.0);
  EXPECT_FALSE(OrbitGapCheck(seven.data(), 7).spans_gap(120.0));
  EXPECT_FALSE(OrbitGapCheck(nullptr, 0).spans_gap(0.0));
  const std::vector<double> t = table(20, {10}, 100.0);
  const OrbitGapCheck gaps(t.data(), 20);
  EXPECT_FALSE(gaps.spans_gap(-1.0));
  EXPECT_FALSE(gaps.spans_gap(t.back() + 1.0));
  EXPECT_FALSE(gaps.spans_gap(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(gaps.spans_gap(std::numeric_limits<double>::infinity()));
}

// Two segments of 10 s records, 0 ... 100 and 100 ... 190, sharing their
// boundary's epoch, as the segments either side of a manoeuvre do.
OrbitTable two_segments() {
  OrbitTable orbit;
  for (int i = 0; i <= 10; ++i) orbit.append(10.0 * i, 7.0e6, 0.0, 0.0);
  orbit.begin_segment();
  for (int i = 10; i < 20; ++i) orbit.append(10.0 * i, 7.0e6, 1.0, 0.0);
  return orbit;
}

TEST(OrbitGapCheck, NoWindowReachesAcrossASegmentBoundary) {
  const OrbitTable orbit = two_segments();
  ASSERT_EQ(orbit.segment_starts, std::vector<std::int32_t>{11});
  const OrbitGapCheck gaps(orbit.view());
  EXPECT_FALSE(gaps.spans_gap(60.0));   // indices 3 ... 10: the first segment
  EXPECT_TRUE(gaps.spans_gap(70.0));    // 4 ... 11
  EXPECT_TRUE(gaps.spans_gap(100.0));   // the boundary's epoch
  EXPECT_TRUE(gaps.spans_gap(120.0));   // 10 ... 17
  EXPECT_FALSE(gaps.spans_gap(135.0));  // 11 ... 18: the second segment
  EXPECT_FALSE(gaps.spans_gap(190.0));
  // The same epochs as one segment: only the doubled epoch's zero interval,
  // no hole.
  OrbitView one = orbit.view();
  one.segments = 0;
  EXPECT_FALSE(OrbitGapCheck(one).spans_gap(100.0));
  // The interpolation itself refuses a window across the boundary.
  double xyz[3], llh[3];
  EXPECT_EQ(interporb(xyz, llh, nullptr, orbit.view(), 100.0, Ellipsoid{6378137.0, 1.0 / 298.257223563}), 1);
  EXPECT_EQ(interporb(xyz, llh, nullptr, orbit.view(), 135.0, Ellipsoid{6378137.0, 1.0 / 298.257223563}), 0);
}

TEST(MedianInterval, OfTheIntervalsWithinTheSegments) {
  OrbitTable orbit;
  // Intervals 10, 10 | 500 across the boundary | 20: the median of 10, 10, 20.
  for (const double t : {0.0, 10.0, 20.0}) orbit.append(t, 1.0, 0.0, 0.0);
  orbit.begin_segment();
  for (const double t : {520.0, 540.0}) orbit.append(t, 1.0, 0.0, 0.0);
  EXPECT_EQ(median_interval(orbit.view()), 10.0);
  EXPECT_EQ(median_interval(orbit.t.data(), orbit.size()), 15.0);
  // Segments of one record each have no interval at all.
  OrbitTable ones;
  for (const double t : {0.0, 10.0, 20.0}) {
    ones.begin_segment();
    ones.append(t, 1.0, 0.0, 0.0);
  }
  EXPECT_EQ(median_interval(ones.view()), 0.0);
}

}  // namespace
