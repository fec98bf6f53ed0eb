// The tunnel's per-packet costs beside bare libsodium on the same bytes, and its handshake
// beside a bare X25519 agreement:
//   seal: a 1219-byte inner packet (a 1191-byte partner datagram in its IPv4 and UDP headers)
//         through the engine's send path, against one bare ChaCha20-Poly1305 seal of 1219 bytes;
//   open: the same packet through the receive path (index lookup, open, replay window, IPv4
//         layer, channel), against one bare open of it;
//   handshake: initiation, response and confirming keepalive between two engines;
//   initiations that get no session, against one bare X25519: a replayed one and one of junk
//   with a valid mac1, each at a rate below the load threshold (the responder's key work), and
//   a flood of either (under load: a cookie reply each).
#include <benchmark/benchmark.h>
#include <sodium.h>

#include "bare_aead.h"
#include "crypto/random.h"
#include "wg/ipv4.h"
#include "wg/keys.h"
#include "wg/messages.h"
#include "wg/receive.h"
#include "wg/send.h"
#include "wg/support/test_engines.h"
#include "wg/timers.h"
#include "wg/tunnel_ipv4.h"

namespace {

using namespace tavro;
using namespace tavro::wg;

constexpr std::size_t kPayloadBytes = 1191;
constexpr std::size_t kInnerPacketBytes = kIpv4HeaderBytes + kUdpHeaderBytes + kPayloadBytes;  // 1219
constexpr std::size_t kPaddedPacketBytes = 1232;

// Keeps the last datagram handed to it while asked to, so the benchmarks can pass it on by
// hand; otherwise it takes datagrams as a socket would, at no cost of its own.
class LastDatagramSocket final : public TunnelSocket {
 public:
  bool send_to(crypto::ByteView datagram, const UdpEndpoint&) override {
    if (keep) last.assign(datagram.data(), datagram.data() + datagram.size());
    return true;
  }
  std::optional<ReceivedPacket> receive(std::span<std::uint8_t>) override { return std::nullopt; }
  bool keep = true;
  crypto::Bytes last;
};

struct Engine {
  Engine(WireGuardConfig config, UdpEndpoint peer, EngineClock clock = EngineClock::system()) {
    auto socket_owned = std::make_unique<LastDatagramSocket>();
    socket = socket_owned.get();
    auto [sender, channel] = make_channel<TunnelDatagram>();
    receiver.emplace(std::move(channel));
    engine = make_engine(std::move(config), {peer}, std::move(sender),
                         EngineIo{std::move(socket_owned), std::move(clock), {}});
  }
  std::shared_ptr<WireGuardEngine> engine;
  LastDatagramSocket* socket;
  std::optional<Receiver<TunnelDatagram>> receiver;
  ReceiveBuffers buffers;
};

// Hands the last datagram one engine sent to the other.
void pass(Engine& from, Engine& to, const UdpEndpoint& source) {
  receive_datagram(*to.engine, from.socket->last, source, to.buffers.plaintext);
}

// Monotonic time that moves on 100 ms at every reading, so initiations never come more than 20
// in a second: each one gets the responder's key work.
EngineClock slow_arrivals() {
  auto now = std::make_shared<Instant>(std::chrono::steady_clock::now());
  return {[now] { return *now += std::chrono::milliseconds(100); }, [] { return std::chrono::system_clock::now(); }};
}

struct Pair {
  explicit Pair(const EngineClock& clock = EngineClock::system())
      : pc(test::pc_config(), test::kHubEndpoint, clock), hub(test::hub_config(), test::kPcEndpoint, clock) {}
  Engine pc;
  Engine hub;

  // Initiation, response and the keepalive that confirms it.
  void handshake() {
    pc.engine->state.with([&](EngineState& state) {
      state.sessions = {};
      state.pending_initiation.reset();
      state.last_initiation.reset();
      run_timers(*pc.engine, state, pc.engine->clock.now());
    });
    pass(pc, hub, test::kPcEndpoint);
    pass(hub, pc, test::kHubEndpoint);
    pass(pc, hub, test::kPcEndpoint);
  }
};

crypto::Bytes payload() {
  crypto::Bytes bytes(kPayloadBytes);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  return bytes;
}

void BM_EngineSendUdp(benchmark::State& state) {
  Pair pair;
  pair.handshake();
  pair.pc.socket->keep = false;
  crypto::Bytes datagram = payload();
  for (auto _ : state) {
    bool sent = send_udp_via_tunnel(*pair.pc.engine, 51820, {test::kHubAddress, 51820}, datagram);
    benchmark::DoNotOptimize(sent);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kInnerPacketBytes));
}

void BM_EngineSealInnerPacket(benchmark::State& state) {
  Pair pair;
  pair.handshake();
  pair.pc.socket->keep = false;
  crypto::Bytes inner = build_ipv4_packet(kProtocolUdp, test::kPcAddress, test::kHubAddress, 1,
                                          build_udp_datagram(test::kPcAddress, test::kHubAddress, 1, 2, payload()));
  for (auto _ : state) {
    bool sent = pair.pc.engine->state.with(
        [&](EngineState& engine_state) { return send_transport_packet(*pair.pc.engine, engine_state, inner); });
    benchmark::DoNotOptimize(sent);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kInnerPacketBytes));
}

void BM_BareSeal(benchmark::State& state) { bench::bare_aead_seal(state, kInnerPacketBytes); }

// Packets with counters 0 to 4095; the PC's replay window is emptied each time round, so
// every packet is new to it.
constexpr std::size_t kRing = 4096;

void BM_EngineReceive(benchmark::State& state) {
  Pair pair;
  pair.handshake();
  crypto::Bytes datagram = payload();
  std::vector<crypto::Bytes> packets;
  for (std::size_t i = 0; i < kRing; ++i) {
    send_udp_via_tunnel(*pair.hub.engine, 51820, {test::kPcAddress, 51820}, datagram);
    packets.push_back(pair.hub.socket->last);
  }
  std::size_t next = 0;
  for (auto _ : state) {
    if (next == kRing) {
      next = 0;
      pair.pc.engine->state.with([](EngineState& engine_state) { engine_state.sessions.current->replay = {}; });
    }
    auto plaintext = receive_datagram(*pair.pc.engine, packets[next++], test::kHubEndpoint, pair.pc.buffers.plaintext);
    handle_tunnel_ipv4(*pair.pc.engine, *plaintext);
    auto delivered = pair.pc.receiver->try_recv();
    benchmark::DoNotOptimize(delivered);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kInnerPacketBytes));
}

// The inner packet padded to a multiple of 16, as it travels.
void BM_BareOpen(benchmark::State& state) { bench::bare_aead_open(state, kPaddedPacketBytes); }

// Handshakes as they come in life, never 20 in a second, so the hub does its key work.
void BM_EngineHandshake(benchmark::State& state) {
  Pair pair(slow_arrivals());
  for (auto _ : state) {
    pair.handshake();
  }
  if (!pair.hub.engine->state.snapshot().sessions.current) state.SkipWithError("no handshake");
}

// A hub initiation the PC has answered once already, and junk initiations with a valid mac1.
crypto::Bytes hub_initiation() {
  Engine hub(test::hub_config(), test::kPcEndpoint);
  hub.engine->state.with([&](EngineState& state) { run_timers(*hub.engine, state, hub.engine->clock.now()); });
  return hub.socket->last;
}

std::vector<crypto::Bytes> junk_initiations(std::size_t count) {
  crypto::PublicKey pc_public = public_key_from_private(test::pc_config().private_key);
  std::vector<crypto::Bytes> junk;
  crypto::Bytes noise(kNoiseInitiationBytes);
  for (std::size_t i = 0; i < count; ++i) {
    crypto::random_bytes(noise);
    junk.push_back(build_initiation(crypto::random_u32(), noise, pc_public));
  }
  return junk;
}

// Each datagram in turn to the PC's engine; the share it answers is counted. A replayed
// initiation is answered once before the measuring starts.
void initiations_at_the_pc(benchmark::State& state, const std::vector<crypto::Bytes>& initiations, EngineClock clock) {
  Engine pc(test::pc_config(), test::kHubEndpoint, std::move(clock));
  if (initiations.size() == 1) receive_datagram(*pc.engine, initiations[0], test::kHubEndpoint, pc.buffers.plaintext);
  std::size_t next = 0;
  std::int64_t answers = 0;
  for (auto _ : state) {
    pc.socket->last.clear();
    receive_datagram(*pc.engine, initiations[next], test::kHubEndpoint, pc.buffers.plaintext);
    answers += !pc.socket->last.empty();
    next = (next + 1) % initiations.size();
  }
  state.counters["answered"] =
      benchmark::Counter(static_cast<double>(answers) / static_cast<double>(state.iterations()));
}

void BM_EngineRefusesAReplayedInitiation(benchmark::State& state) {
  initiations_at_the_pc(state, {hub_initiation()}, slow_arrivals());
}

void BM_EngineRefusesAJunkInitiation(benchmark::State& state) {
  initiations_at_the_pc(state, junk_initiations(256), slow_arrivals());
}

void BM_EngineAnswersAReplayFloodWithCookies(benchmark::State& state) {
  initiations_at_the_pc(state, {hub_initiation()}, EngineClock::system());
}

void BM_EngineAnswersAJunkFloodWithCookies(benchmark::State& state) {
  initiations_at_the_pc(state, junk_initiations(256), EngineClock::system());
}

void BM_BareX25519(benchmark::State& state) {
  if (sodium_init() < 0) state.SkipWithError("sodium_init");
  crypto::Key32 own = test::pc_config().private_key;
  crypto::PublicKey peer = test::pc_config().peer_public_key;
  unsigned char shared[crypto_scalarmult_BYTES];
  for (auto _ : state) benchmark::DoNotOptimize(crypto_scalarmult(shared, own.data(), peer.data()));
}

BENCHMARK(BM_EngineSendUdp);
BENCHMARK(BM_EngineSealInnerPacket);
BENCHMARK(BM_BareSeal);
BENCHMARK(BM_EngineReceive);
BENCHMARK(BM_BareOpen);
BENCHMARK(BM_EngineHandshake);
BENCHMARK(BM_EngineRefusesAReplayedInitiation);
BENCHMARK(BM_EngineRefusesAJunkInitiation);
BENCHMARK(BM_EngineAnswersAReplayFloodWithCookies);
BENCHMARK(BM_EngineAnswersAJunkFloodWithCookies);
BENCHMARK(BM_BareX25519);

}  // namespace

BENCHMARK_MAIN();
