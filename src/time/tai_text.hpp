// TAI epochs as messages give them to a reader: the seconds and the date.
#pragma once

#include <string>

// "TAI 64390058.8 = 2002-01-15T06:07:38Z": `tai` (seconds since 2000-01-01
// 00:00:00 TAI) to a tenth of a second, then the UTC date and time of the
// second it lies in, through the leap-second table in use
// (current_leap_seconds). "TAI 64390058.8" alone where no UTC date names the
// instant (within a leap second, outside the table, not finite).
std::string tai_text(double tai);
