// The texts of the faults of a calendar epoch's conversion, shared by the
// orbit readers that convert calendar epochs (SP3, EOF).
#pragma once

#include <string>

#include "time/leap_seconds.hpp"
#include "time/time_system.hpp"

// What is wrong with an epoch whose conversion gave `fault` (not kOk), as
// the readers' messages say it, without "ERROR: " and without the place:
//   kSecond60:        "Second 60 where no leap second is inserted"
//   kBeforeLeapTable: "UTC epoch before 1972-01-01, where the leap-second table (SOURCE) begins"
//   kPastLeapTable:   "UTC epoch at or after YYYY-MM-DD, when the leap-second table (SOURCE) expires: ..."
// `leaps` is the table the conversion used (read for the last two only).
std::string epoch_conversion_fault(EpochConversion fault, const LeapSecondTable* leaps);
