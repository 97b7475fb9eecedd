#include "report/shuffle_deflate.hpp"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "io/reuse_pool.hpp"

namespace {

// shuffle_bytes for values of N bytes: one pass over the values, each byte
// to its plane (the compiler unrolls the inner loop; reading once, in order,
// is some three times faster than a pass over the values per plane).
template <std::size_t N>
void shuffle_planes(const unsigned char* in, std::size_t values, unsigned char* out) {
  for (std::size_t i = 0; i < values; ++i) {
    for (std::size_t b = 0; b < N; ++b) out[b * values + i] = in[i * N + b];
  }
}

}  // namespace

void shuffle_bytes(const unsigned char* in, std::size_t bytes, std::size_t element_size, unsigned char* out) {
  if (element_size <= 1) {
    std::memcpy(out, in, bytes);
    return;
  }
  const std::size_t values = bytes / element_size;
  switch (element_size) {
    case 2: shuffle_planes<2>(in, values, out); break;
    case 4: shuffle_planes<4>(in, values, out); break;
    case 8: shuffle_planes<8>(in, values, out); break;
    default:
      for (std::size_t i = 0; i < values; ++i) {
        for (std::size_t b = 0; b < element_size; ++b) out[b * values + i] = in[i * element_size + b];
      }
  }
  // The bytes past the last whole value, as they are. (None for an empty
  // input, whose pointers may be null, which memcpy may not be given.)
  const std::size_t whole = values * element_size;
  if (bytes > whole) std::memcpy(out + whole, in + whole, bytes - whole);
}

namespace {

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// libdeflate's encoders, some hundreds of kilobytes of state each, one pool
// for each compression level (1 to 12), kept for reuse instead of made for
// every chunk.
constexpr int kMaxLevel = 12;
using CompressorPool = ReusePool<libdeflate_compressor, CompressorFree>;

// An encoder at `level` for the scope of the object (get() null when none
// could be made).
class PooledCompressor {
 public:
  explicit PooledCompressor(int level) {
    if (level < 1 || level > kMaxLevel) return;
    pool_ = &pools()[level];
    compressor_ = pool_->take([level] { return CompressorPool::Pointer(libdeflate_alloc_compressor(level)); });
  }
  ~PooledCompressor() {
    if (compressor_ != nullptr) pool_->give_back(std::move(compressor_));
  }
  PooledCompressor(const PooledCompressor&) = delete;
  PooledCompressor& operator=(const PooledCompressor&) = delete;
  libdeflate_compressor* get() const { return compressor_.get(); }

 private:
  static CompressorPool* pools() {
    static CompressorPool by_level[kMaxLevel + 1];
    return by_level;
  }
  CompressorPool* pool_ = nullptr;
  CompressorPool::Pointer compressor_;
};

}  // namespace

std::size_t noise_planes(const unsigned char* shuffled, std::size_t bytes, std::size_t element_size) {
  constexpr std::size_t kByteValues = 256;
  if (element_size <= 1) return 0;
  const std::size_t plane = bytes / element_size;
  // A plane is noise when both its bytes and the steps from one byte to the
  // next (modulo 256; far from uniform in a regular sequence, such as the
  // low bytes of evenly spaced epochs, whose bytes are spread evenly) are
  // spread almost evenly: the sum of the squared counts of the 256 values
  // exceeds that of an even spread, plane^2 / 256, by at most a quarter.
  // That bounds the collision (Renyi order 2) entropy, and with it the
  // Shannon entropy, from below by 8 - log2(5/4) = 7.68 bits per byte: no
  // coding of the bytes alone takes off more than 4 %, and deflate, which
  // must also describe its codes, takes off less (on the 20 Hz day's series
  // the file is no larger than with every plane deflated).
  //
  // Every fourth byte (and its step from the byte before) is counted, which
  // is four times faster and as telling: noise exceeds the even spread by
  // 1024 / plane, 6 % for planes of 16384 bytes.
  constexpr std::size_t kEvery = 4;
  const std::uint64_t samples = plane / kEvery;
  const std::uint64_t limit = samples * samples / kByteValues * 5 / 4;
  std::size_t planes = 0;
  for (; planes < element_size && samples > 0; ++planes) {
    std::uint64_t count[kByteValues] = {}, step[kByteValues] = {};
    const unsigned char* p = shuffled + planes * plane;
    for (std::size_t i = 1; i < plane; i += kEvery) {
      ++count[p[i]];
      ++step[static_cast<unsigned char>(p[i] - p[i - 1])];
    }
    std::uint64_t squares = 0, step_squares = 0;
    for (std::size_t v = 0; v < kByteValues; ++v) {
      squares += count[v] * count[v];
      step_squares += step[v] * step[v];
    }
    if (squares > limit || step_squares > limit) break;
  }
  return planes;
}

namespace {

// RFC 1950's two header bytes: deflate with a 32 KiB window (CMF 0x78), the
// compression level's class in FLEVEL (0: fastest, 1: fast, 2: default,
// 3: slowest) and the check bits that make the pair a multiple of 31.
void put_zlib_header(int level, unsigned char* out) {
  constexpr unsigned kCmf = 0x78;
  const unsigned flevel = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned flg = flevel << 6;
  flg += 31 - (kCmf * 256 + flg) % 31;
  out[0] = static_cast<unsigned char>(kCmf);
  out[1] = static_cast<unsigned char>(flg);
}

// `bytes` of `in`, then libdeflate's compression of `tail` bytes after them,
// as one zlib stream: header, `bytes` in stored blocks (RFC 1951 3.2.4:
// BFINAL 0, BTYPE 00, padding to the byte, LEN and its complement NLEN, the
// bytes; 65535 at most each), the deflate stream of the rest (whose final
// block ends the stream; a final empty stored block when there is no rest),
// and the Adler-32 of everything, most significant byte first.
bool stored_then_deflated(const unsigned char* in, std::size_t stored, std::size_t total, int level,
                          libdeflate_compressor* compressor, std::vector<unsigned char>* out) {
  constexpr std::size_t kHeader = 2, kTrailer = 4, kStoredHeader = 5, kMaxStored = 65535;
  const std::size_t tail = total - stored;
  const std::size_t blocks = (stored + kMaxStored - 1) / kMaxStored + 1;
  const std::size_t tail_bound = libdeflate_deflate_compress_bound(compressor, tail);
  out->resize(kHeader + blocks * kStoredHeader + stored + tail_bound + kTrailer);
  unsigned char* o = out->data();
  put_zlib_header(level, o);
  o += kHeader;
  auto stored_block = [&](const unsigned char* from, std::size_t n, bool final) {
    o[0] = final ? 1 : 0;
    o[1] = static_cast<unsigned char>(n & 0xff);
    o[2] = static_cast<unsigned char>(n >> 8);
    o[3] = static_cast<unsigned char>(~n & 0xff);
    o[4] = static_cast<unsigned char>((~n >> 8) & 0xff);
    if (n > 0) std::memcpy(o + kStoredHeader, from, n);  // `from` may be null when n is 0
    o += kStoredHeader + n;
  };
  for (std::size_t at = 0; at < stored; at += kMaxStored) stored_block(in + at, std::min(kMaxStored, stored - at), false);
  if (tail == 0) {
    stored_block(in, 0, true);
  } else {
    const std::size_t n = libdeflate_deflate_compress(compressor, in + stored, tail, o, tail_bound);
    if (n == 0) return false;
    o += n;
  }
  const std::uint32_t adler = libdeflate_adler32(1, in, total);
  for (int shift = 24; shift >= 0; shift -= 8) *o++ = static_cast<unsigned char>(adler >> shift);
  out->resize(static_cast<std::size_t>(o - out->data()));
  return true;
}

// zlib_stream, with the first `stored` bytes stored as they are for
// kLibdeflateNoiseStored (ignored by the other encoders).
bool zlib_stream_after_stored(const unsigned char* in, std::size_t stored, std::size_t bytes, int level,
                              DeflateEncoder encoder, std::vector<unsigned char>* out) {
  if (encoder == DeflateEncoder::kLibdeflateNoiseStored) {
    const PooledCompressor compressor(level);
    return compressor.get() != nullptr && stored_then_deflated(in, stored, bytes, level, compressor.get(), out);
  }
  if (encoder == DeflateEncoder::kZlib) {
    uLongf length = compressBound(static_cast<uLong>(bytes));
    out->resize(length);
    if (compress2(out->data(), &length, in, static_cast<uLong>(bytes), level) != Z_OK) return false;
    out->resize(length);
    return true;
  }
  const PooledCompressor compressor(level);
  if (compressor.get() == nullptr) return false;
  out->resize(libdeflate_zlib_compress_bound(compressor.get(), bytes));
  const std::size_t length = libdeflate_zlib_compress(compressor.get(), in, bytes, out->data(), out->size());
  // Never 0 with a buffer of the bound's size.
  if (length == 0) return false;
  out->resize(length);
  return true;
}

}  // namespace

bool shuffle_deflate(const void* in, std::size_t bytes, std::size_t element_size, int level, DeflateEncoder encoder,
                     std::vector<unsigned char>* scratch, std::vector<unsigned char>* out) {
  scratch->resize(bytes);
  shuffle_bytes(static_cast<const unsigned char*>(in), bytes, element_size, scratch->data());
  const std::size_t stored = encoder == DeflateEncoder::kLibdeflateNoiseStored
                                 ? noise_planes(scratch->data(), bytes, element_size) * (bytes / element_size)
                                 : 0;
  return zlib_stream_after_stored(scratch->data(), stored, bytes, level, encoder, out);
}

bool zlib_stream(const unsigned char* in, std::size_t bytes, int level, DeflateEncoder encoder,
                 std::vector<unsigned char>* out) {
  return zlib_stream_after_stored(in, 0, bytes, level, encoder, out);
}
