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
// reading overruns the header bound or crashes, as the heap happens to lie.
// A run still ends with status 2 either way.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kLibraryCrashShows = false;
#else
inline constexpr bool kLibraryCrashShows = true;
#endif

}  // namespace quelmar_test
