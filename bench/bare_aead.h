#pragma once
// Bare libsodium ChaCha20-Poly1305 (IETF) on a message of a given size, a new counter nonce
// each seal: the anchors that the transport and tunnel benchmarks stand beside.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <array>
#include <cstdint>
#include <vector>

namespace tavro::bench {

struct BareAead {
  explicit BareAead(std::size_t size) : message(size, 0x5A), sealed(size + crypto_aead_chacha20poly1305_IETF_ABYTES) {
    key.fill(1);
  }
  void seal(std::uint64_t counter) {
    for (int i = 0; i < 8; ++i) nonce[4 + i] = static_cast<std::uint8_t>(counter >> (8 * i));
    crypto_aead_chacha20poly1305_ietf_encrypt(sealed.data(), nullptr, message.data(), message.size(), nullptr, 0,
                                              nullptr, nonce.data(), key.data());
  }
  int open(std::vector<std::uint8_t>& opened) const {
    return crypto_aead_chacha20poly1305_ietf_decrypt(opened.data(), nullptr, nullptr, sealed.data(), sealed.size(),
                                                     nullptr, 0, nonce.data(), key.data());
  }

  std::array<std::uint8_t, 32> key{};
  std::array<std::uint8_t, crypto_aead_chacha20poly1305_IETF_NPUBBYTES> nonce{};
  std::vector<std::uint8_t> message;
  std::vector<std::uint8_t> sealed;
};

inline void bare_aead_seal(benchmark::State& state, std::size_t size) {
  if (sodium_init() < 0) state.SkipWithError("sodium_init");
  BareAead aead(size);
  std::uint64_t counter = 0;
  for (auto _ : state) {
    aead.seal(++counter);
    benchmark::DoNotOptimize(aead.sealed.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

inline void bare_aead_open(benchmark::State& state, std::size_t size) {
  if (sodium_init() < 0) state.SkipWithError("sodium_init");
  BareAead aead(size);
  aead.seal(0);
  std::vector<std::uint8_t> opened(size);
  for (auto _ : state) {
    benchmark::DoNotOptimize(aead.open(opened));
    benchmark::DoNotOptimize(opened.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

}  // namespace tavro::bench
