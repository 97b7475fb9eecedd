// What every quelmar fuzz target shares: quiet output, scratch files and the
// report of a broken invariant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

// To be called from LLVMFuzzerInitialize with its arguments. Keeps a copy of
// the original standard error for invariant reports, then asks libFuzzer to
// send the target's standard output and standard error to /dev/null
// (-close_fd_mask=3: the tool's report and messages would otherwise cost
// more than the work), unless QUELMAR_FUZZ_VERBOSE is set in the environment
// (for looking at what one input does). libFuzzer's own output and the
// sanitizers' reports still reach the original standard error. `defaults`
// are further flags, each added unless the command line sets that flag.
void quiet_fuzzer_arguments(int* argc, char*** argv, std::initializer_list<const char*> defaults = {});

// The number of file descriptors the process has open.
int open_descriptors();

// A path for a scratch file `name` private to this process, in /dev/shm
// when it is writable (a memory file system: no disk traffic per input),
// otherwise in the temporary directory. Removed when the process ends.
std::string scratch_path(const char* name);

// The `size` bytes at `data` as one gzip member (zlib, default level); an
// empty string when zlib cannot start. A deflate that does not finish fails
// the fuzz run.
std::string gzip(const std::uint8_t* data, std::size_t size);

// Writes `size` bytes to `path`, replacing it. Aborts the run when that fails
// (the machine, not the input, is at fault).
void write_scratch_file(const std::string& path, const std::uint8_t* data, std::size_t size);

// Reports a broken invariant on the original standard error and aborts, so
// that libFuzzer saves the input as a crash.
[[noreturn]] void invariant_failed(const char* file, int line, const char* condition, const std::string& detail);

#define FUZZ_CHECK(condition, detail)                                     \
  do {                                                                    \
    if (!(condition)) invariant_failed(__FILE__, __LINE__, #condition, (detail)); \
  } while (0)
