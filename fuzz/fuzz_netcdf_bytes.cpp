// Smoke target: arbitrary bytes as a product file, through the real reader.
//
// This mostly exercises the netCDF and HDF5 libraries' own parsers, which
// are not quelmar's: run it briefly, as a check that the reader survives
// whatever the library gives back. The structure-aware fuzz_product is the
// target for the reader and the report. (So no check of open descriptors
// here: the library itself keeps the descriptor of some damaged HDF5 files
// whose opening it refuses, before the tool has an id to close.)
#include <chrono>
#include <cstdint>
#include <string>

#include "harness.hpp"
#include "process_exit_throw.hpp"
#include "product/ncproduct.hpp"
#include "readncproduct.hpp"

// A damaged netCDF-3 header can make the library ask for gigabytes (one
// variable count of 7e9 bytes among the first findings) before it gives up:
// here such an allocation fails, as the library expects it may, instead of
// counting as the fuzzer's out-of-memory finding.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=1024:allocator_may_return_null=1"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quiet_fuzzer_arguments(argc, argv);
  return 0;
}

// The bound of a header's reading, well below the 10 s after which
// scripts/fuzz.sh counts an input as a hang: a header on which the library
// loops for ever (fuzz/corpus/fuzz_netcdf_bytes/regression-heap-size-zeroed)
// is then refused with status 2, as in the tool, and one on which it crashes
// (regression-heap-size-flipped) too. Each input's header is read first in a
// child process (header_probe.hpp), some 10 ms under the sanitizers: this
// target runs some 100 inputs a second instead of 1500, the price of
// surviving the library.
constexpr std::chrono::seconds kHeaderBound{2};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = scratch_path("bytes.nc");
  write_scratch_file(path, data, size);
  try {
    ncproduct product;
    ProductChoice choice;
    choice.header_bound = kHeaderBound;
    // In a child first: the fuzzer goes on past the inputs the library crashes on.
    choice.header_in_child = true;
    readncproduct(path.c_str(), &product, choice);
  } catch (const ProcessExit& e) {
    FUZZ_CHECK(e.status == 2, "status " + std::to_string(e.status));
  }
  return 0;
}
