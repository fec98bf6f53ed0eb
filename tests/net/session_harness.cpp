#include "net/session_harness.h"

#include <algorithm>

#include "crypto/random.h"
#include "crypto/x25519.h"
#include "identity/id.h"
#include "identity/psk.h"
#include "net/handshake_payload.h"
#include "net/partner_handshake.h"
#include "net/session_loop.h"
#include "net/wire.h"

namespace tavro::net::test {
namespace {

identity::Identity fresh_identity() {
  auto pair = crypto::generate_keypair();
  return identity::Identity{pair->private_key, pair->public_key};
}

}  // namespace

TestPeer::TestPeer(MemoryNetwork& network, ManualClock& clock, const SocketAddress& address, std::string password,
                   std::optional<relay::RelayLink> link)
    : address(address), shared(make_session_shared(std::move(password))) {
  identity::Identity identity = fresh_identity();
  id = identity::id_from_public_key(identity.public_key);
  auto [sender, receiver] = make_channel<NetCommand>();
  commands.emplace(std::move(sender));
  NetEnvironment env{
      .now = [&clock] { return clock.now(); },
      .run_detached = [this](std::function<void()> task) { relay_lookups.push_back(std::move(task)); },
      .start_screen_sender = [this](StopFlag stop, std::shared_ptr<SessionSender>) { screen_senders.push_back(stop); },
      .inject_input = [this](const InputEvent& event) { injected.push_back(event); },
      .log = [this](std::string_view line) { log.emplace_back(line); },
      .local_ipv4 = [] { return std::optional<Ipv4>(); },
      .resolve =
          [this](const HostPort& typed) {
            std::string host_port = typed.host + ":" + std::to_string(typed.port);
            resolved.push_back(host_port);
            return resolver(host_port);
          },
  };
  state = std::make_unique<NetState>(new_net_state(
      std::move(identity), network.bind(address), shared, std::move(receiver), std::move(link), [this] { ++repaints; },
      std::move(env)));
}

void TestPeer::connect_to(const TestPeer& partner, std::string password) const {
  command({NetCommand::Connect{partner.id, std::move(password), std::nullopt}});
}

crypto::Bytes first_message_to(const TestPeer& partner, const std::string& password) {
  identity::Identity sender = fresh_identity();
  auto handshake = start_initiator_handshake(sender.private_key, partner.state->identity.public_key,
                                             identity::derive_psk(partner.id, password));
  Bytes payload =
      build_init_payload({.own_id = identity::id_from_public_key(sender.public_key), .target_id = partner.id});
  return build_handshake_init(crypto::random_u32(), *write_handshake_message(*handshake, payload));
}

bool TestPeer::logged(const std::string& line) const { return std::ranges::find(log, line) != log.end(); }

std::vector<std::string> TestPeer::received_chat() const {
  std::vector<std::string> lines;
  for (const ChatLine& line : shared_state().chat) {
    if (!line.from_me) lines.push_back(line.text);
  }
  return lines;
}

const Session* TestPeer::session() const {
  auto* established = std::get_if<LinkPhase::Established>(&state->phase.state);
  return established ? &established->session : nullptr;
}

void step(std::vector<TestPeer*> peers, ManualClock& clock, std::chrono::steady_clock::duration by) {
  for (TestPeer* peer : peers) {
    if (peer->running) peer->running = run_net_turn(*peer->state, peer->buffer);
  }
  clock.advance(by);
}

bool run_until(std::vector<TestPeer*> peers, ManualClock& clock, const std::function<bool()>& done,
               std::chrono::steady_clock::duration limit) {
  Instant end = clock.now() + limit;
  while (clock.now() < end) {
    if (done()) return true;
    step(peers, clock);
  }
  return done();
}

void run_for(std::vector<TestPeer*> peers, ManualClock& clock, std::chrono::steady_clock::duration span) {
  run_until(
      peers, clock, [] { return false; }, span);
}

}  // namespace tavro::net::test
