// Transport seal and open of one packet against bare libsodium ChaCha20-Poly1305 on the same
// bytes: a 1150-byte screen chunk and a 64-byte message.
#include <benchmark/benchmark.h>

#include <array>

#include "bare_aead.h"
#include "crypto/noise_transport.h"
#include "net/session_transport.h"
#include "net/wire.h"

namespace {

using namespace tavro;

crypto::Key32 key_of(std::uint8_t fill) {
  std::array<std::uint8_t, 32> bytes{};
  bytes.fill(fill);
  return crypto::Key32(bytes);
}

crypto::Bytes message_of(std::size_t size) {
  crypto::Bytes message(size);
  for (std::size_t i = 0; i < size; ++i) message[i] = static_cast<std::uint8_t>(i * 7);
  return message;
}

void BM_TransportSeal(benchmark::State& state) {
  net::SessionTransport transport(crypto::NoiseTransport(key_of(1), key_of(2)), 42);
  crypto::Bytes message = message_of(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto packet = transport.seal_packet(message);
    benchmark::DoNotOptimize(packet->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * message.size()));
}

void BM_BareAeadSeal(benchmark::State& state) {
  bench::bare_aead_seal(state, static_cast<std::size_t>(state.range(0)));
}

void BM_TransportOpen(benchmark::State& state) {
  net::SessionTransport sender(crypto::NoiseTransport(key_of(1), key_of(2)), 42);
  net::SessionTransport receiver(crypto::NoiseTransport(key_of(2), key_of(1)), 7);
  crypto::Bytes message = message_of(static_cast<std::size_t>(state.range(0)));
  crypto::Bytes datagram = *sender.seal_packet(message);
  for (auto _ : state) {
    auto packet = net::parse_transport_packet(datagram);
    auto inner = receiver.open_packet(*packet);
    benchmark::DoNotOptimize(inner->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * message.size()));
}

void BM_BareAeadOpen(benchmark::State& state) {
  bench::bare_aead_open(state, static_cast<std::size_t>(state.range(0)));
}

BENCHMARK(BM_TransportSeal)->Arg(1150)->Arg(64);
BENCHMARK(BM_BareAeadSeal)->Arg(1150)->Arg(64);
BENCHMARK(BM_TransportOpen)->Arg(1150)->Arg(64);
BENCHMARK(BM_BareAeadOpen)->Arg(1150)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
