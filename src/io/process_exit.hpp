// The process exit statuses of quelmar and the one place that ends the process.
#pragma once

// Exit statuses a calling script can rely on.
inline constexpr int kExitSuccess = 0;  // success, or the usage text was asked for
inline constexpr int kExitFailure = 1;  // bad command line, unreadable orbit file, failed conversion or report
inline constexpr int kExitNetcdf = 2;   // the product could not be read
// The run went well but compared no product epoch (an orbit of another day,
// an empty orbit): its report's RMS of zero is no result.
inline constexpr int kExitNothingCompared = 3;

// Ends the process with `status` after flushing standard output, so that
// everything reported so far reaches the caller before the exit status does.
[[noreturn]] void exit_process(int status);
