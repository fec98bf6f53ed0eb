#pragma once
// The running tunnel to the relay hub: its configuration, socket and published status, the
// engine state behind the engine lock, and starting and stopping its thread "wireguard".
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/channel.h"
#include "base/shared.h"
#include "crypto/bytes.h"
#include "crypto/noise_handshake.h"
#include "wg/config_text.h"
#include "wg/cookie.h"
#include "wg/endpoint.h"
#include "wg/handshake.h"
#include "wg/handshake_load.h"
#include "wg/session_slots.h"
#include "wg/tunnel_datagram.h"
#include "wg/tunnel_socket.h"

namespace tavro::wg {

struct WireGuardStatus {
  std::optional<std::uint32_t> ping_ms;
  std::optional<Instant> last_handshake;
  std::optional<Instant> last_pong;
  std::optional<UdpEndpoint> endpoint;
  std::uint64_t rx_bytes = 0;
  std::uint64_t tx_bytes = 0;
  std::uint32_t tries = 0;
};

struct PendingInitiation {
  crypto::NoiseHandshake handshake;
  Instant sent_at;
  std::uint32_t local_index = 0;
  // The hub answered with a cookie: it is there, under load, and the retry goes to it again.
  bool answered_with_cookie = false;
};

struct LastPing {
  std::uint16_t sequence = 0;
  Instant sent_at;
};

struct EngineState {
  std::optional<PendingInitiation> pending_initiation;
  Instant last_sent;
  SessionSlots sessions;
  std::optional<Instant> last_initiation;
  std::optional<Instant> last_ping_attempt;
  std::optional<LastPing> last_ping;
  std::optional<UdpEndpoint> learned_endpoint;
  std::uint64_t attempts = 0;
  Tai64n last_timestamp{};
  std::uint16_t ping_seq = 0;
  std::uint16_t ip_id = 0;
  // When data first went out after the last authenticated packet arrived.
  std::optional<Instant> unanswered_since;
  CookieChecker cookie_checker;  // as responder
  CookieJar cookie_jar;          // for the handshake messages this side sends
  InitiationLoad initiation_load;
  AddressRateLimiter handshake_limiter;
  crypto::Bytes packet;  // every transport packet is built here, so sending allocates nothing
};

// Monotonic time for the timers and the status, wall-clock time for the handshake timestamps.
struct EngineClock {
  std::function<Instant()> now;
  std::function<std::chrono::system_clock::time_point()> wall;

  static EngineClock system();
};

struct WireGuardEngine {
  WireGuardEngine(Sender<TunnelDatagram> datagrams, WireGuardConfig config, std::vector<UdpEndpoint> candidates,
                  std::unique_ptr<TunnelSocket> socket, EngineClock clock);

  Sender<TunnelDatagram> datagrams;
  const WireGuardConfig config;
  const std::vector<UdpEndpoint> candidates;  // never empty
  const std::unique_ptr<TunnelSocket> socket;
  const Shared<WireGuardStatus> status;
  const HandshakeKeys keys;  // own_public_key among them
  const EngineClock clock;
  SharedRecord<EngineState> state;  // the engine lock; the status lock is only ever taken inside it
  std::atomic<bool> stop{false};
};

// What start_engine takes from outside, so tests can give an in-memory socket, a manual
// clock and their own name resolution.
struct EngineIo {
  std::unique_ptr<TunnelSocket> socket;
  EngineClock clock;
  std::function<std::optional<UdpEndpoint>(std::string_view)> resolve;
};

// Opens the socket, resolves the configured endpoint (placed after the given candidates) and
// starts the thread "wireguard"; the error is a text for the user, without a full stop.
std::expected<std::shared_ptr<WireGuardEngine>, std::string> start_engine(WireGuardConfig config,
                                                                          std::vector<UdpEndpoint> candidates,
                                                                          Sender<TunnelDatagram> datagrams);
std::expected<std::shared_ptr<WireGuardEngine>, std::string> start_engine_with(WireGuardConfig config,
                                                                               std::vector<UdpEndpoint> candidates,
                                                                               Sender<TunnelDatagram> datagrams,
                                                                               EngineIo io);
// The engine without its thread: the candidates as given (at least one), for tests that turn it by hand.
std::shared_ptr<WireGuardEngine> make_engine(WireGuardConfig config, std::vector<UdpEndpoint> candidates,
                                             Sender<TunnelDatagram> datagrams, EngineIo io);

// Sets the stop flag; the thread ends within one read time-out.
void stop_engine(WireGuardEngine& engine);

// The receive buffer and the room its transport packets are opened into, allocated once.
struct ReceiveBuffers {
  std::vector<std::uint8_t> datagram;
  std::vector<std::uint8_t> plaintext;

  ReceiveBuffers();
};

// The thread's body: turns until the stop flag is set.
void wireguard_thread_entry(std::shared_ptr<WireGuardEngine> engine);
void run_engine(WireGuardEngine& engine);
// One turn: at most one received datagram, then the timers.
void run_engine_turn(WireGuardEngine& engine, ReceiveBuffers& buffers);

// Whether the session code sends to this address through the tunnel.
bool routes_via_tunnel(const WireGuardEngine& engine, std::uint32_t address);

}  // namespace tavro::wg
