// A product's epochs read whole, slice after slice, with each slice's
// chunks decoded and its epochs worked on several threads at once.
#pragma once

#include <cstddef>
#include <functional>

#include "product/ncproduct.hpp"
#include "product/product_reader.hpp"

// The slices in flight on `threads` threads (>= 1): one being worked on each
// and one more being read or taken meanwhile; a single thread needs one.
// Places of read_product_slices are 0 ... this - 1.
std::size_t product_slices_in_flight(std::size_t threads);

// Called with the place of a slice (product_slices_in_flight) and its
// values, all five arrays as ProductReader::read gives them.
using ProductSliceStep = std::function<void(std::size_t place, const ProductSlice& values)>;

// Reads every epoch of the product of `reader` (whose chunk caches the call
// sizes) in slices of `slice_epochs` (> 0) consecutive epochs, in product
// order: each slice's stored chunks read under the netCDF library's lock
// (ProductReader::read_stored), then, on up to `threads` threads at once
// (>= 1; no more than there are slices), decoded (ProductReader::finish, outside the lock) and passed to
// `work`; then passed to `take`, one slice at a time, in product order
// (io/ordered_pipeline.hpp). A slice that cannot be read stops the reading:
// the slices before it are taken, then the process ends by
// ProductReader::fail with the slice's status (kExitNetcdf).
void read_product_slices(ProductReader& reader, std::size_t slice_epochs, std::size_t threads,
                         const ProductSliceStep& work, const ProductSliceStep& take);
