// One chunk of a variable as HDF5's standard shuffle and deflate filters
// store it: the bytes shuffled, then a zlib stream (RFC 1950) of them. A
// chunk made here is what HDF5 itself would write for those filters, so that
// it can be written as it is (direct chunk write) and any reader decodes it
// with the stock filters.
#pragma once

#include <cstddef>
#include <vector>

// HDF5's shuffle filter: the `bytes` bytes of `in`, values of `element_size`
// bytes, regrouped byte position by byte position (every value's first byte,
// then every value's second, ...), into out[0, bytes). Bytes past the last
// whole value are copied as they are, as the filter does; an element size of
// 1 copies everything.
void shuffle_bytes(const unsigned char* in, std::size_t bytes, std::size_t element_size, unsigned char* out);

// The deflate encoders a chunk can be compressed with; both write standard
// zlib streams that the HDF5 deflate filter decodes.
enum class DeflateEncoder {
  kLibdeflate,  // libdeflate's whole-buffer encoder
  kZlib,        // zlib's compress2
  // libdeflate after stored blocks: shuffle_deflate stores the leading byte
  // planes that are noise (noise_planes) as they are, in deflate's stored
  // blocks, and has libdeflate compress only the rest. Deflate gains nothing
  // on noise but spends most of its time searching it for matches.
  kLibdeflateNoiseStored,
};

// The number of leading byte planes of the shuffled `bytes` bytes of values
// of `element_size` bytes (planes of bytes / element_size bytes each) that
// are noise: their bytes, and the steps between consecutive bytes, spread so
// evenly over the 256 values that no coding could take more than 4 % off
// (an integer test, the same on every machine). 0 for an element size of 1.
std::size_t noise_planes(const unsigned char* shuffled, std::size_t bytes, std::size_t element_size);

// Compresses `bytes` bytes of `in` at deflate `level` (1 to 9) into `out`
// (resized to the stream's length) with `encoder`. Safe to call from any
// number of threads at once (each call takes an encoder of its own from a
// pool that keeps them for reuse).
// Returns false, `out` unspecified, only when the encoder fails (out of memory).
bool zlib_stream(const unsigned char* in, std::size_t bytes, int level, DeflateEncoder encoder,
                 std::vector<unsigned char>* out);

// Shuffles `bytes` bytes of values of `element_size` bytes from `in`, then
// compresses them as zlib_stream does into `out`; `scratch` holds the
// shuffled bytes (resized as needed, reused between calls). Returns false,
// `out` unspecified, when the encoder fails.
bool shuffle_deflate(const void* in, std::size_t bytes, std::size_t element_size, int level, DeflateEncoder encoder,
                     std::vector<unsigned char>* scratch, std::vector<unsigned char>* out);
