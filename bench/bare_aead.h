#pragma once
// Bare libsodium ChaCha20-Poly1305 (IETF) on a message of a given size, a new counter nonce
// each seal: the anchors that the transport and tunnel benchmarks stand beside.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <array>
#include <cstdint>
#include <vector>

namespace tavro::bench {

using Nonce = std::array<std::uint8_t, crypto_aead_chacha20poly1305_IETF_NPUBBYTES>;

inline void bare_aead_seal(benchmark::State& state, std::size_t size) {
  if (sodium_init() < 0) state.SkipWithError("sodium_init");
  std::array<std::uint8_t, 32> key{};
  key.fill(1);
  std::vector<std::uint8_t> message(size, 0x5A);
  std::vector<std::uint8_t> sealed(size + crypto_aead_chacha20poly1305_IETF_ABYTES);
  Nonce nonce{};
  std::uint64_t counter = 0;
  for (auto _ : state) {
    ++counter;
    for (int i = 0; i < 8; ++i) nonce[4 + i] = static_cast<std::uint8_t>(counter >> (8 * i));
    crypto_aead_chacha20poly1305_ietf_encrypt(sealed.data(), nullptr, message.data(), message.size(), nullptr, 0,
                                              nullptr, nonce.data(), key.data());
    benchmark::DoNotOptimize(sealed.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

inline void bare_aead_open(benchmark::State& state, std::size_t size) {
  if (sodium_init() < 0) state.SkipWithError("sodium_init");
  std::array<std::uint8_t, 32> key{};
  key.fill(1);
  std::vector<std::uint8_t> message(size, 0x5A);
  std::vector<std::uint8_t> sealed(size + crypto_aead_chacha20poly1305_IETF_ABYTES);
  Nonce nonce{};
  crypto_aead_chacha20poly1305_ietf_encrypt(sealed.data(), nullptr, message.data(), message.size(), nullptr, 0,
                                            nullptr, nonce.data(), key.data());
  std::vector<std::uint8_t> opened(size);
  for (auto _ : state) {
    int result = crypto_aead_chacha20poly1305_ietf_decrypt(opened.data(), nullptr, nullptr, sealed.data(),
                                                           sealed.size(), nullptr, 0, nonce.data(), key.data());
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(opened.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

}  // namespace tavro::bench
