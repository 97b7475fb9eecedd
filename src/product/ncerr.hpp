// Ending the process when the altimetry product cannot be read.
#pragma once

// Checks the status of a netCDF library call made on the product `path`.
// A zero status returns at once. Any other status writes "ERROR: <the
// library's text for it>" and then "ERROR: quelmar could not process <path>"
// to standard error and ends the process with kExitNetcdf.
void NCERR(int status, const char* path);

// Ends the process after a fault in the product `path` whose own "ERROR: ..."
// line has already been written: writes "ERROR: quelmar could not process
// <path>" to standard error and exits with kExitNetcdf.
[[noreturn]] void product_unreadable(const char* path);
