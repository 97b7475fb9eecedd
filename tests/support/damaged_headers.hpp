// The fixtures of headers that the netCDF and HDF5 libraries cannot read to
// an end (tests/fixtures/broken/README.md).
#pragma once

namespace quelmar_test {

// Their reading loops for ever, or crashes (SIGSEGV).
inline constexpr const char* kLoopingHeader = "broken/header_heap_size_zeroed.nc";
inline constexpr const char* kCrashingHeader = "broken/header_heap_size_flipped.nc";

// Whether the crash shows as one. Not under ThreadSanitizer: its interceptor
// of the library's memcpy first walks the shadow memory of the 2^48 bytes the
// damaged size asks it to copy (some 20 s of system time), so that the
// reading overruns the header bound or crashes, as the heap happens to lie
// (a run still ends with status 2 either way). Nor under AddressSanitizer:
// its interceptor finds the copy's ranges overlapping before the library
// faults, and ends the run with its own report and status 1. The plain
// build, the one users run, shows the crash and its message.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
inline constexpr bool kLibraryCrashShows = false;
#else
inline constexpr bool kLibraryCrashShows = true;
#endif
// Whether it shows as one in the child that --describe reads a header in
// first, where any end but an exit of its own counts as a crash:
// AddressSanitizer's report too, not ThreadSanitizer's long reading.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kLibraryCrashShowsInAChild = false;
#else
inline constexpr bool kLibraryCrashShowsInAChild = true;
#endif

}  // namespace quelmar_test
