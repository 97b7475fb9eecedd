// What an HDF5 file's superblock (netCDF-4 files are HDF5 files) says of the
// file's size, read from its bytes before the library opens it.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes the HDF5 file whose first `size` bytes (its whole content, or at
// least up to its superblock's end) are at `file` must hold at least: its
// superblock's base address plus its end-of-file address, the end of all the
// file's data as its writer recorded it. The superblock is the first found at
// offset 0, 512, 1024, 2048, ... (after a user block), of version 0 to 3,
// with addresses of 2, 4 or 8 bytes. For a superblock the bytes end in, the
// end of the field they end in, so that a file cut there reads as too short.
// 0 when there is no superblock, it is of another version or address size,
// or its end-of-file address is undefined (all bits set): nothing is stated.
std::uint64_t hdf5_stated_size(const unsigned char* file, std::size_t size);
