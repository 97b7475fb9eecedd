// Whether a product file is whole: the bytes its own header states it
// holds, against the bytes it holds. A download or a copy that stopped
// early leaves a file whose header promises more than follows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct StatedSize {
  std::uint64_t stated = 0;  // bytes the header states the content holds at least; 0: it states none
  std::uint64_t held = 0;    // bytes the content holds

  // The content ends before what its header states.
  bool cut() const { return stated > held; }
};

// Of the `size` bytes at `bytes`, a product's whole content: for a netCDF
// classic file, the end of its header and data (classic_header_fault's
// stated bytes); for an HDF5 (netCDF-4) file, its superblock's end of file
// (hdf5_stated_size); nothing stated for anything else.
StatedSize stated_size(const unsigned char* bytes, std::size_t size);

// The same of the file `path`'s own bytes (a compressed file's, so nothing
// stated); nothing stated when it cannot be mapped.
StatedSize file_stated_size(const char* path);

// "The file holds 3000 bytes, but its header states at least 61728: it is cut
// short",
// for a cut() size.
std::string cut_short_text(const StatedSize& size);
