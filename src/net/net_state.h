#pragma once
// The session loop's own state, the I/O it is given, and the operations that change what the
// user sees (set_status, set_status_connected, end_session).
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "crypto/noise_handshake.h"
#include "identity/identity.h"
#include "net/address.h"
#include "net/constants.h"
#include "net/datagram_socket.h"
#include "net/held_input.h"
#include "net/lockout.h"
#include "net/rate_limit.h"
#include "net/send_path.h"
#include "net/session.h"
#include "net/session_shared.h"
#include "net/typed_address.h"
#include "relay/relay_link.h"

namespace tavro::net {

struct RelayAnswer {
  std::uint32_t partner_id = 0;
  std::expected<relay::RelayEndpoint, std::string> result;
};

struct RelayLookup {
  struct NoLookup {};
  struct Pending {};
  struct Answered {
    SocketAddress address;
  };
  struct Failed {
    std::string text;
  };
  std::variant<NoLookup, Pending, Answered, Failed> state;
};

struct LinkPhase {
  struct Idle {};
  struct Searching {
    std::vector<SocketAddress> candidates;
    RelayLookup relay_lookup;
    Instant started;
    Instant deadline;
    std::optional<Instant> last_probe;
    crypto::Key32 psk;
    std::uint32_t target_id = 0;
  };
  struct AwaitingResponse {
    Instant sent_at;
    crypto::NoiseHandshake handshake;
    std::uint32_t local_index = 0;
    std::uint32_t target_id = 0;
    // The HandshakeInit as sent, where to, and when it last went: it goes again, byte for
    // byte, while no answer comes.
    crypto::Bytes init;
    SocketAddress partner;
    Instant last_sent;
  };
  struct Established {
    Session session;
  };
  std::variant<Idle, Searching, AwaitingResponse, Established> state;
};

// Everything the loop does outside its own state, so that tests can run it on an in-memory
// network and a manual clock. Empty members take the real facility.
struct NetEnvironment {
  std::function<Instant()> now;
  // Runs a relay lookup off the loop thread.
  std::function<void(std::function<void()>)> run_detached;
  std::function<void(StopFlag, std::shared_ptr<SessionSender>)> start_screen_sender;
  std::function<void(const InputEvent&)> inject_input;
  std::function<void(std::string_view)> log;
  std::function<std::optional<Ipv4>()> local_ipv4;
  // A typed host and port to its first IPv4 socket address.
  std::function<std::optional<SocketAddress>(const HostPort& address)> resolve;
};

// The real facilities for every member left empty.
NetEnvironment complete_environment(NetEnvironment env);

struct NetState {
  Receiver<NetCommand> commands;
  Sender<RelayAnswer> answers_tx;
  Receiver<RelayAnswer> answers_rx;
  std::optional<Receiver<wg::TunnelDatagram>> tunnel_datagrams;
  identity::Identity identity;
  LinkPhase phase;
  std::unique_ptr<DatagramSocket> socket;
  SendPath send_path;
  SessionShared shared;
  relay::PartnerIdSlot partner_id_slot;
  RepaintCallback repaint;
  LockoutTable wrong_passwords;
  std::optional<relay::RelayConnectFn> connect;
  std::uint32_t own_id = 0;
  NetEnvironment env;
  // What senders nobody has authenticated may cost: first messages read, probe replies sent.
  AddressRateLimit handshake_inits{kHandshakeInitsPerAddressPerSecond, kHandshakeInitsPerSecond};
  AddressRateLimit probe_replies{kProbeRepliesPerAddressPerSecond};
  // What the partner's input holds down on this desktop.
  HeldInput held_input{};

  Instant now() const { return env.now(); }
  void log(std::string_view line) const { env.log(line); }
};

NetState new_net_state(identity::Identity identity, std::unique_ptr<DatagramSocket> socket, SessionShared shared,
                       Receiver<NetCommand> commands, std::optional<relay::RelayLink> link, RepaintCallback repaint,
                       NetEnvironment env = {});

void set_status(NetState& state, SessionStatus status);
// Controlling or Controlled, with the partner; the traffic counters start again.
void set_status_connected(NetState& state, SessionStatus status, std::uint32_t partner_id, const SocketAddress& peer);
// A partner's input event for this desktop, unless it presses what is down already or
// releases what is up; true when it was injected.
bool inject_partner_input(NetState& state, const InputEvent& event);
// Releases whatever the partner's input holds down.
void release_held_input(NetState& state);
// Ends whatever runs; see the phase rules in net_state.cpp.
void end_session(NetState& state, std::optional<std::string> reason, bool send_bye);

// Counts a wrong password for the address. The password stays: unauthenticated first messages
// must not be able to change it.
void record_wrong_password(NetState& state, const IpAddress& address);

// This PC's relay Partner ID, while it has one.
std::optional<std::uint32_t> relay_id(const relay::PartnerIdSlot& slot);

}  // namespace tavro::net
