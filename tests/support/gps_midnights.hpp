// Midnights (GPS time) as the orbit table's epochs, GPS seconds since
// 2000-01-01 12:00:00: the reader tests' calendar, written out rather than
// computed, so that it checks the readers' own calendar arithmetic.
#pragma once

namespace quelmar_test {

inline constexpr double k20080830 = 273326400;  // 2008-08-30
inline constexpr double k20181224 = 598881600;  // 2018-12-24
inline constexpr double k20160516 = 516628800;  // 2016-05-16
inline constexpr double k20170101 = 536500800;  // 2017-01-01
inline constexpr double k20180613 = 582120000;  // 2018-06-13
inline constexpr double k20200601 = 644241600;  // 2020-06-01
inline constexpr double k20220101 = 694267200;  // 2022-01-01
inline constexpr double k20220828 = 714916800;  // 2022-08-28
inline constexpr double k20230823 = 746020800;  // 2023-08-23

}  // namespace quelmar_test
