// The orbit gap check: the median interval, and which epochs' interpolation
// windows reach across a hole.
#include "orbit/orbit_gap.hpp"

#include <gtest/gtest.h>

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

}  // namespace
