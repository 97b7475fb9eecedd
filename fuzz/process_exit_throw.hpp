// The fuzz build's way of ending "the process": an exception the harness catches.
//
// The tool ends the process through exit_process (a netCDF failure with
// status 2, a geodetic conversion that does not converge with status 1, an
// unwritable report with status 1). A fuzzer must survive those ends to go
// on with the next input, and forking per input would cost more than the
// work itself. So the fuzz build compiles process_exit_throw.cpp instead of
// src/process_exit.cpp: exit_process throws ProcessExit, which unwinds
// through the tool's own frames only (every exit_process call is made after
// the library call it reports on has returned), releasing what those frames
// own, exactly as the ordinary build's std::exit would have released it to
// the operating system. Nothing in the tool catches exceptions.
#pragma once

// Thrown by the fuzz build's exit_process; `status` is the exit status the
// real process would have ended with.
struct ProcessExit {
  int status;
};
