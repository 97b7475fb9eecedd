#include "readncproduct.hpp"

#include <cstdio>
#include <cstdint>
#include <new>
#include <string>

#include <unistd.h>

#include "product/product_reader.hpp"

namespace {

// A heap array of `count` elements, or null when it cannot be allocated.
template <typename T>
std::unique_ptr<T[]> allocate(std::size_t count) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

// Heap bytes the five arrays take per epoch.
constexpr std::uint64_t kBytesPerEpoch = sizeof(double) + 4 * sizeof(std::int32_t);

// Whether arrays for `count` epochs (at most kMaxProductEpochs) may be
// allocated at all: arrays larger than the machine's physical memory could
// only be filled by swapping or by the out-of-memory killer.
bool epochs_fit(std::size_t count) {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return true;  // unknown: the allocation decides
  // count * 24 < 2^36, and no machine's memory size overflows 64 bits.
  return count * kBytesPerEpoch <= static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

}  // namespace

void readncproduct(const char* path, ncproduct* product, const ProductChoice& choice) {
  ProductReader reader(path, choice);
  static_cast<ProductHeader&>(*product) = reader.header();
  const std::size_t count = product->count;

  if (epochs_fit(count)) {
    product->time_tai = allocate<double>(count);
    product->latitude = allocate<std::int32_t>(count);
    product->longitude = allocate<std::int32_t>(count);
    product->altitude = allocate<std::int32_t>(count);
    product->ssha = allocate<std::int32_t>(count);
  }
  if (!product->time_tai || !product->latitude || !product->longitude || !product->altitude || !product->ssha) {
    std::fprintf(stderr, "ERROR: Could not allocate memory for %zu epochs\n", count);
    reader.fail();
  }

  if (count > 0) reader.cache_for_slices(count);
  const int status = reader.read(0, count, {product->time_tai.get(), product->latitude.get(), product->longitude.get(),
                                            product->altitude.get(), product->ssha.get()});
  if (status != 0) reader.fail(status);
  reader.close();
}
