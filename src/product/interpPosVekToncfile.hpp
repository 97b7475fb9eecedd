// The product step: compares an altimetry product with the orbit table.
#pragma once

#include <cstdint>

// Reads the netCDF-4 altimetry product `path`, interpolates the orbit table
// (torb in GPS seconds since 2000-01-01 12:00:00, Xorb/Yorb/Zorb in metres,
// n records) to each product epoch, compares the geodetic position with the
// product's, and writes the report (warnings, one row per compared epoch and
// the RMS line) to standard output.
// Returns 0 once the report is complete, 1 on a failure the driver reports.
// A product that cannot be read ends the process with status 2; a geodetic
// conversion that does not converge ends it with status 1.
int interpPosVekToncfile(const char* path, const double torb[], const double Xorb[], const double Yorb[],
                         const double Zorb[], std::int32_t n);
