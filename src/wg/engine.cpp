#include "wg/engine.h"

#include <algorithm>
#include <utility>

#include "base/thread.h"
#include "crypto/random.h"
#include "wg/constants.h"
#include "wg/keys.h"
#include "wg/receive.h"
#include "wg/timers.h"
#include "wg/tunnel_ipv4.h"

namespace tavro::wg {
namespace {

// Room for the largest transport packet, so the buffer is allocated once.
constexpr std::size_t kPacketBufferBytes =
    kTransportHeaderBytes + crypto::kNoiseMaxMessageBytes + kPaddingMultipleBytes;

EngineState initial_state(Instant now) {
  EngineState state;
  state.last_sent = now;
  state.ip_id = static_cast<std::uint16_t>(crypto::random_u32());
  state.packet.reserve(kPacketBufferBytes);
  return state;
}

}  // namespace

EngineClock EngineClock::system() {
  return {[] { return std::chrono::steady_clock::now(); }, [] { return std::chrono::system_clock::now(); }};
}

WireGuardEngine::WireGuardEngine(Sender<TunnelDatagram> datagrams, WireGuardConfig config,
                                 std::vector<UdpEndpoint> candidates, std::unique_ptr<TunnelSocket> socket,
                                 EngineClock clock)
    : datagrams(std::move(datagrams)),
      config(std::move(config)),
      candidates(std::move(candidates)),
      socket(std::move(socket)),
      status(make_shared_record<WireGuardStatus>()),
      keys(handshake_keys(this->config)),
      clock(std::move(clock)),
      state(initial_state(this->clock.now())) {}

std::shared_ptr<WireGuardEngine> make_engine(WireGuardConfig config, std::vector<UdpEndpoint> candidates,
                                             Sender<TunnelDatagram> datagrams, EngineIo io) {
  return std::make_shared<WireGuardEngine>(std::move(datagrams), std::move(config), std::move(candidates),
                                           std::move(io.socket), std::move(io.clock));
}

std::expected<std::shared_ptr<WireGuardEngine>, std::string> start_engine(WireGuardConfig config,
                                                                          std::vector<UdpEndpoint> candidates,
                                                                          Sender<TunnelDatagram> datagrams) {
  auto socket = open_tunnel_socket();
  if (!socket) return std::unexpected("Could not open a UDP port: " + socket.error());
  return start_engine_with(std::move(config), std::move(candidates), std::move(datagrams),
                           EngineIo{std::move(*socket), EngineClock::system(), resolve_endpoint_v4});
}

std::expected<std::shared_ptr<WireGuardEngine>, std::string> start_engine_with(WireGuardConfig config,
                                                                               std::vector<UdpEndpoint> candidates,
                                                                               Sender<TunnelDatagram> datagrams,
                                                                               EngineIo io) {
  if (auto resolved = io.resolve(config.endpoint);
      resolved && std::ranges::find(candidates, *resolved) == candidates.end()) {
    candidates.push_back(*resolved);
  }
  if (candidates.empty()) return std::unexpected("Can't find the relay at \"" + config.endpoint + "\"");
  io.socket->set_read_timeout(kReadTimeout);
  auto engine = make_engine(std::move(config), std::move(candidates), std::move(datagrams), std::move(io));
  auto started = spawn_detached_thread("wireguard", [engine] { wireguard_thread_entry(engine); });
  if (!started) return std::unexpected("Could not start the tunnel: " + started.error().message());
  return engine;
}

void stop_engine(WireGuardEngine& engine) { engine.stop.store(true); }

void wireguard_thread_entry(std::shared_ptr<WireGuardEngine> engine) { run_engine(*engine); }

ReceiveBuffers::ReceiveBuffers() : datagram(kReceiveBufferBytes), plaintext(kReceiveBufferBytes) {}

void run_engine(WireGuardEngine& engine) {
  ReceiveBuffers buffers;
  if (engine.stop.load()) return;
  do {
    run_engine_turn(engine, buffers);
  } while (!engine.stop.load());
}

void run_engine_turn(WireGuardEngine& engine, ReceiveBuffers& buffers) {
  if (auto received = engine.socket->receive(buffers.datagram)) {
    auto plaintext = receive_datagram(engine, crypto::ByteView(buffers.datagram).first(received->size),
                                      received->source, buffers.plaintext);
    if (plaintext) handle_tunnel_ipv4(engine, *plaintext);
  }
  engine.state.with([&](EngineState& state) { run_timers(engine, state, engine.clock.now()); });
}

bool routes_via_tunnel(const WireGuardEngine& engine, std::uint32_t address) {
  return address != engine.config.address &&
         std::ranges::any_of(engine.config.allowed_ips, [&](const Ipv4Net& net) { return net.contains(address); });
}

}  // namespace tavro::wg
