#include "time/epoch_fault.hpp"

std::string epoch_conversion_fault(EpochConversion fault, const LeapSecondTable* leaps) {
  switch (fault) {
    case EpochConversion::kOk:
      break;
    case EpochConversion::kSecond60:
      return "Second 60 where no leap second is inserted";
    case EpochConversion::kBeforeLeapTable:
      return leap_table_range_fault(*leaps, true);
    case EpochConversion::kPastLeapTable:
      return leap_table_range_fault(*leaps, false);
  }
  return "";
}
