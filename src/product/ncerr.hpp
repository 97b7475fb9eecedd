// Ending the process when the altimetry product cannot be read.
#pragma once

#include <string>

// Ends the process after a fault in the product `path` whose own "ERROR: ..."
// lines have already been written: writes "ERROR: quelmar could not process
// <path>" to standard error and exits with kExitNetcdf. A non-empty `hint`
// follows as one more line, "ERROR: <hint>".
[[noreturn]] void product_unreadable(const char* path, const std::string& hint = {});
