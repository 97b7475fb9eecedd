// Chunks as HDF5's shuffle and deflate filters store them: the shuffle's
// byte order, the planes found to be noise, and streams that zlib's own
// decoder (HDF5's deflate filter) turns back into the shuffled bytes with
// every encoder.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "report/shuffle_deflate.hpp"

namespace {

using Bytes = std::vector<unsigned char>;

// `n` values of 8 bytes: the `noise` low bytes random, the others those of
// a slowly rising count (the high bytes of a smooth series).
Bytes doubles_with_noise(std::size_t n, int noise, std::uint32_t seed) {
  std::mt19937_64 random(seed);
  Bytes bytes(n * 8);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint64_t v = (0x4056000000000000ull + (i / 64) * 0x10000000000ull);
    const std::uint64_t mask = noise == 8 ? ~0ull : (1ull << (8 * noise)) - 1;
    v = (v & ~mask) | (random() & mask);
    std::memcpy(&bytes[i * 8], &v, 8);
  }
  return bytes;
}

// The decoded stream, which must decode to exactly `expected_length` bytes.
Bytes inflate(const Bytes& stream, std::size_t expected_length) {
  Bytes out(expected_length + 1);
  uLongf length = out.size();
  EXPECT_EQ(uncompress(out.data(), &length, stream.data(), stream.size()), Z_OK);
  out.resize(length);
  return out;
}

TEST(ShuffleDeflate, ShuffleRegroupsBytesByPositionAndKeepsTheTail) {
  const Bytes in = {'a', 'A', '1', '!', 'b', 'B', '2', '@', 'c', 'C', '3', '#', 'x', 'y'};
  Bytes out(in.size());
  shuffle_bytes(in.data(), in.size(), 4, out.data());
  EXPECT_EQ(std::string(out.begin(), out.end()), "abcABC123!@#xy");
  shuffle_bytes(in.data(), in.size(), 1, out.data());
  EXPECT_EQ(out, in);
}

TEST(ShuffleDeflate, NoisePlanesAreTheLeadingPlanesOfEvenlySpreadBytesAndSteps) {
  constexpr std::size_t kValues = 16384;
  Bytes shuffled(kValues * 8);
  for (const int noise : {0, 3, 8}) {
    SCOPED_TRACE(noise);
    const Bytes values = doubles_with_noise(kValues, noise, 7);
    shuffle_bytes(values.data(), values.size(), 8, shuffled.data());
    EXPECT_EQ(noise_planes(shuffled.data(), shuffled.size(), 8), static_cast<std::size_t>(noise));
  }
  // Evenly spaced epochs: every low byte value as often as any other, but
  // each step the same. Not noise: deflate takes them to nothing.
  std::vector<double> epochs(kValues);
  for (std::size_t i = 0; i < kValues; ++i) epochs[i] = 7.6e8 + 0.05 * static_cast<double>(i);
  shuffle_bytes(reinterpret_cast<const unsigned char*>(epochs.data()), kValues * 8, 8, shuffled.data());
  EXPECT_EQ(noise_planes(shuffled.data(), shuffled.size(), 8), 0u);
  // Bytes have no planes to store; nor has an empty chunk.
  EXPECT_EQ(noise_planes(shuffled.data(), kValues, 1), 0u);
  EXPECT_EQ(noise_planes(shuffled.data(), 0, 8), 0u);
}

TEST(ShuffleDeflate, EveryEncoderMakesAStreamZlibDecodesToTheShuffledBytes) {
  struct Input {
    std::string name;
    Bytes values;
    std::size_t element_size;
  };
  const std::vector<Input> inputs = {
      {"empty", {}, 8},
      {"a few bytes past the last value", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 4},
      {"bytes", Bytes(1000, 42), 1},
      {"three planes of noise", doubles_with_noise(16384, 3, 1), 8},
      // Planes of 65536 bytes: two stored blocks each; no plane left to deflate.
      {"noise only, longer than a stored block", doubles_with_noise(65536, 8, 2), 8},
  };
  for (const Input& in : inputs) {
    Bytes shuffled(in.values.size());
    shuffle_bytes(in.values.data(), in.values.size(), in.element_size, shuffled.data());
    for (const DeflateEncoder encoder :
         {DeflateEncoder::kZlib, DeflateEncoder::kLibdeflate, DeflateEncoder::kLibdeflateNoiseStored}) {
      for (const int level : {1, 2, 6}) {
        SCOPED_TRACE(in.name + ", encoder " + std::to_string(static_cast<int>(encoder)) + ", level " +
                     std::to_string(level));
        Bytes scratch, stream;
        ASSERT_TRUE(shuffle_deflate(in.values.data(), in.values.size(), in.element_size, level, encoder, &scratch,
                                    &stream));
        EXPECT_EQ(inflate(stream, shuffled.size()), shuffled);
      }
    }
  }
  // Storing the noise costs next to nothing: within 1 % of deflating it all.
  const Bytes values = doubles_with_noise(16384, 3, 3);
  Bytes scratch, stored, deflated;
  ASSERT_TRUE(shuffle_deflate(values.data(), values.size(), 8, 2, DeflateEncoder::kLibdeflateNoiseStored, &scratch,
                              &stored));
  ASSERT_TRUE(shuffle_deflate(values.data(), values.size(), 8, 2, DeflateEncoder::kLibdeflate, &scratch, &deflated));
  EXPECT_LE(stored.size(), deflated.size() * 101 / 100);
}

}  // namespace
