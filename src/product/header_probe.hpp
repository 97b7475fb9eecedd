// The reading of a product's header guarded, so that a damaged file on
// which the netCDF and HDF5 libraries crash or never return ends the run
// with a message instead of a signal or a hang: first in a child process
// (for a process that must go on past the file), or in this process under
// a FatalGuard (for a run, which ends there anyway).
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "io/fatal_guard.hpp"

// The wall-clock time a product's header may take to read before the file
// counts as damaged. The largest real products' headers take 0.1 to 12.7 ms
// (Sentinel-3A marine, 3.3 MB; CryoSat-2 SARIn, 5.8 ms), a generated 20 Hz
// day of 1.7 million epochs 0.3 ms and 16 ms gzip-compressed (inflated in
// memory as it is opened); 30 s is over 1800 times the longest, room for a
// slow disk, a loaded machine or a much larger compressed file.
inline constexpr std::chrono::seconds kHeaderReadBound{30};

// Runs `read_header` (the reading and checking of the header of the product
// `path`, which ends through exit_process on any fault the libraries
// report) in a child process (run_bounded, bounded_child.hpp) for at most
// `bound`, and returns when it came to an end of its own, whatever it
// found, or when no child could be made: the caller then reads the header
// itself, and meets the same end. When the child crashed (the libraries'
// crash on a damaged file, or in a sanitizer build their fault caught by
// the sanitizer), it writes "ERROR: Reading the header of <path> crashed
// the netCDF library: the file is damaged"; when it had not ended after
// `bound`, "ERROR: Reading the header of <path> did not end within <bound>
// s: the file is damaged"; either then ends the process as every product
// fault does ("ERROR: quelmar could not process <path>", kExitNetcdf).
//
// The caller's threads are not started yet: the child has the calling
// thread alone, and the run's threads and output are the same as without it.
void check_header_ends(const char* path, std::chrono::milliseconds bound, const std::function<void()>& read_header);

// A guard (io/fatal_guard.hpp) for reading the header of the product `path`
// in this process: a crash writes "ERROR: Reading the header of <path>
// crashed the netCDF library: the file is damaged", a reading not ended
// after `bound` "ERROR: Reading the header of <path> did not end within
// <bound> s: the file is damaged", each followed by "ERROR: quelmar could
// not process <path>", and the process ends with kExitNetcdf, as after the
// child's reading above. The header is read once, in this process alone.
std::unique_ptr<FatalGuard> guard_header_reading(const char* path, std::chrono::milliseconds bound);
