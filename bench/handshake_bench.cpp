// The partner handshake's computation (message 1 written and read, message 2 written and read,
// both transports split) against one bare X25519 agreement, its main cost.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include "crypto/x25519.h"
#include "identity/id.h"
#include "identity/psk.h"
#include "net/handshake_payload.h"
#include "net/partner_handshake.h"

namespace {

using namespace tavro;

void BM_PartnerHandshake(benchmark::State& state) {
  auto initiator = crypto::generate_keypair();
  auto responder = crypto::generate_keypair();
  identity::Id responder_id = identity::id_from_public_key(responder->public_key);
  crypto::Key32 psk = identity::derive_psk(responder_id, "k7mp2q");
  crypto::Bytes payload = net::build_init_payload(
      {.own_id = identity::id_from_public_key(initiator->public_key), .target_id = responder_id});
  for (auto _ : state) {
    auto start = net::start_initiator_handshake(initiator->private_key, responder->public_key, psk);
    auto message1 = net::write_handshake_message(*start, payload);
    auto read = net::read_handshake_init(responder->private_key, *message1, responder_id);
    read->handshake.set_psk(identity::derive_psk(read->claim.target_id, "k7mp2q"));
    auto message2 = net::write_handshake_message(read->handshake, {});
    auto done = net::read_handshake_message(*start, *message2);
    benchmark::DoNotOptimize(done);
    benchmark::DoNotOptimize(start->into_transport());
    benchmark::DoNotOptimize(read->handshake.into_transport());
  }
}

void BM_BareX25519(benchmark::State& state) {
  if (sodium_init() < 0) state.SkipWithError("sodium_init");
  auto own = crypto::generate_keypair();
  auto peer = crypto::generate_keypair();
  unsigned char shared[crypto_scalarmult_BYTES];
  for (auto _ : state) {
    benchmark::DoNotOptimize(crypto_scalarmult(shared, own->private_key.data(), peer->public_key.data()));
  }
}

BENCHMARK(BM_PartnerHandshake);
BENCHMARK(BM_BareX25519);

}  // namespace

BENCHMARK_MAIN();
