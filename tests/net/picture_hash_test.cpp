#include "net/picture_hash.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavro::net {
namespace {

std::uint64_t fnv_step(std::uint64_t hash, std::uint64_t value) { return (hash ^ value) * 0x100000001b3; }

std::vector<std::uint8_t> counting(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 3 + 1);
  return bytes;
}

TEST(PictureHash, EmptyPictureKeepsTheBasis) { EXPECT_EQ(picture_hash({}), 0xcbf29ce484222325u); }

TEST(PictureHash, SampledBytes) {
  auto p = counting(1000);
  // 100 bytes: one chunk of 64, bytes 0, 32 and 63.
  EXPECT_EQ(picture_hash(std::span(p).first(100)), fnv_step(kPictureHashBasis, p[0] + 256u * p[32] + 65536u * p[63]));
  // 449 bytes: the chunk at 0 and a 1-byte chunk at 448 whose first, middle and last byte are one byte.
  std::uint64_t first = fnv_step(kPictureHashBasis, p[0] + 256u * p[32] + 65536u * p[63]);
  EXPECT_EQ(picture_hash(std::span(p).first(449)), fnv_step(first, p[448] + 256u * p[448] + 65536u * p[448]));
  // 1 byte.
  EXPECT_EQ(picture_hash(std::span(p).first(1)), fnv_step(kPictureHashBasis, p[0] * 65793u));
  // 900 bytes: chunks at 0, 448 and a 4-byte one at 896 (middle index 2).
  std::uint64_t second = fnv_step(first, p[448] + 256u * p[480] + 65536u * p[511]);
  EXPECT_EQ(picture_hash(std::span(p).first(900)), fnv_step(second, p[896] + 256u * p[898] + 65536u * p[899]));
}

TEST(PictureHash, OnlySampledBytesCount) {
  auto a = counting(2000);
  auto b = a;
  b[1] ^= 0xFF;  // not sampled
  b[100] ^= 0xFF;
  EXPECT_EQ(picture_hash(a), picture_hash(b));
  b[448 + 32] ^= 0xFF;  // middle byte of the second sampled chunk
  EXPECT_NE(picture_hash(a), picture_hash(b));
}

TEST(PictureHash, TakenInAsThePictureArrivesGivesTheSameHash) {
  auto p = counting(100000);
  for (std::size_t step : {1, 63, 64, 448, 4800, 99999}) {
    PictureHashing hashing;
    for (std::size_t ready = 0; ready < p.size(); ready += step) hashing.advance(p, ready);
    EXPECT_EQ(hashing.finish(p), picture_hash(p)) << step;
  }
  // A chunk is taken in only once it is whole: the first one needs 64 bytes.
  PictureHashing partial;
  partial.advance(p, 63);
  p[63] ^= 0xFF;
  EXPECT_EQ(partial.finish(p), picture_hash(p));
}

// A picture never made in RGB is hashed from the bytes at the offsets alone: the same hash at
// every length around the chunk boundaries and for a streamed picture, in any steps.
TEST(PictureHash, FromTheSampledBytesAlone) {
  auto p = counting(1600 * 900 * 3);
  std::vector<std::size_t> lengths = {0,   1,   2,   63,  64,  65,  447,    448,
                                      449, 450, 511, 512, 513, 896, 100000, 1600 * 900 * 3};
  for (std::size_t length : lengths) {
    std::span<const std::uint8_t> picture = std::span(p).first(length);
    std::vector<std::uint8_t> samples;
    for (std::uint32_t offset : picture_hash_offsets(length)) samples.push_back(picture[offset]);
    EXPECT_EQ(samples.size(), (length + 447) / 448 * 3) << length;
    EXPECT_EQ(PictureHashing().finish_sampled(samples, length), picture_hash(picture)) << length;
    for (std::size_t step : {1u, 64u, 4800u}) {
      PictureHashing hashing;
      for (std::size_t ready = 0; ready < length; ready += step) hashing.advance_sampled(samples, length, ready);
      ASSERT_EQ(hashing.finish_sampled(samples, length), picture_hash(picture)) << length << " in steps of " << step;
    }
  }
  std::vector<std::uint32_t> offsets = picture_hash_offsets(900);
  EXPECT_EQ(offsets, (std::vector<std::uint32_t>{0, 32, 63, 448, 480, 511, 896, 898, 899}));
}

}  // namespace
}  // namespace tavro::net
