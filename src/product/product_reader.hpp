// The altimetry product read a slice of epochs at a time.
#pragma once

#include <cstddef>

#include "product/ncproduct.hpp"
#include "product/product_file.hpp"

// Opens the product and checks everything about it but the values of its
// five arrays; then reads those arrays in slices of consecutive epochs, so
// that the product is never held whole.
//
// Layout read: global attributes "ellipsoid_semi_major_axis" (m),
// "ellipsoid_flattening"; group "data_01": dimension "time"; variables
// "time_tai" (double, TAI s), "latitude" and "longitude" (int, each with
// double "scale_factor"), "altitude" (int, double "scale_factor" and
// "add_offset", int "_FillValue"); group "ku" inside "data_01": variable
// "ssha" (int, double "scale_factor", int "_FillValue"). Each variable must
// have the single dimension "time" and each attribute exactly one value.
//
// Not thread-safe, like the library underneath: one thread at a time, and
// no other netCDF call in the process meanwhile.
class ProductReader {
 public:
  // Opens `path` (`path` must outlive the object) and reads and checks its
  // header. Any fault (a failing library call; a missing group, dimension,
  // variable or attribute; a netCDF-3 file; a variable of another shape; a
  // packed variable not of an integer type; an attribute of several values;
  // more than kMaxProductEpochs epochs; an ellipsoid with a semi-major axis
  // not finite and > 0 or a flattening not finite and in [0, 1); a
  // scale_factor or add_offset that is not finite; a corrupt or truncated
  // gzip stream) writes an "ERROR: ..." line and then "ERROR: quelmar could
  // not process <path>" to standard error and ends the process with
  // kExitNetcdf.
  explicit ProductReader(const char* path);

  const ProductHeader& header() const { return header_; }

  // The longest chunk, in epochs, of the five variables, or 0 when none is
  // stored in chunks.
  std::size_t chunk_epochs() const { return chunk_epochs_; }

  // Sizes each variable's chunk cache for reading slices of `slice_epochs`
  // (> 0) epochs, so that every chunk is decompressed once: one chunk when
  // slices and chunks divide one another, two otherwise (a chunk that a
  // slice ends in stays cached while that slice reads the next). Slices read
  // before this call decompress their chunks once each time.
  void cache_for_slices(std::size_t slice_epochs);

  // Reads the values of the epochs first ... first + count - 1 (within
  // header().count) of the five arrays into `into`. Returns the first
  // failing library status, unexamined (the values are then unspecified),
  // or 0. A failure is reported by passing its status to fail().
  int read(std::size_t first, std::size_t count, const ProductValues& into);

  // Ends the process for the failing `status` that read() returned: the
  // library's message, then "ERROR: quelmar could not process <path>",
  // status kExitNetcdf; the file is closed first.
  [[noreturn]] void fail(int status);

  // Ends the process after a fault whose own "ERROR: ..." line is written:
  // "ERROR: quelmar could not process <path>", status kExitNetcdf.
  [[noreturn]] void fail() { file_.fail(); }

  // Closes the file, its status checked.
  void close() { file_.close(); }

 private:
  ProductFile file_;
  ProductHeader header_;
  int data_ = -1;
  int ku_ = -1;
  int time_tai_ = -1;
  int latitude_ = -1;
  int longitude_ = -1;
  int altitude_ = -1;
  int ssha_ = -1;
  // The five variables in the order they are read: time_tai, latitude,
  // longitude, altitude, ssha; their groups, ids and chunk lengths (0: not chunked).
  static constexpr std::size_t kVariables = 5;
  int group(std::size_t k) const { return k == kVariables - 1 ? ku_ : data_; }
  int variable(std::size_t k) const {
    const int ids[kVariables] = {time_tai_, latitude_, longitude_, altitude_, ssha_};
    return ids[k];
  }
  std::size_t chunks_[kVariables] = {};
  std::size_t chunk_epochs_ = 0;
};
