#include "net/search.h"

#include <string>

#include "identity/psk.h"
#include "net/constants.h"
#include "net/typed_address.h"
#include "net/wire.h"
#include "wg/ipv4_net.h"

namespace tavro::net {
namespace {

constexpr Ipv4 kBroadcast = ipv4_of(255, 255, 255, 255);
constexpr Ipv4 kLoopback = ipv4_of(127, 0, 0, 1);

std::string_view trim_blanks(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The tunnel counts as up when its last handshake is under 180 s old.
bool tunnel_is_up(const NetState& state, Instant now) {
  if (!state.send_path.tunnel_slot) return false;
  std::shared_ptr<wg::WireGuardEngine> engine = (*state.send_path.tunnel_slot)->snapshot();
  if (!engine) return false;
  auto last_handshake = engine->status->snapshot().last_handshake;
  return last_handshake && now - *last_handshake < kTunnelUpWithin;
}

void start_relay_lookup(NetState& state, std::uint32_t partner_id) {
  state.env.run_detached([answers = state.answers_tx, connect = *state.connect, partner_id] {
    relay_lookup_thread(answers, connect, partner_id);
  });
}

}  // namespace

std::vector<SocketAddress> probe_candidates(std::optional<Ipv4> local_address) {
  std::vector<Ipv4> hosts{kBroadcast};
  if (local_address) hosts.push_back(*local_address | 0xFF);
  hosts.push_back(kLoopback);
  std::vector<SocketAddress> candidates;
  for (Ipv4 host : hosts) {
    for (std::uint16_t port = kFirstProbePort; port <= kLastProbePort; ++port) {
      candidates.push_back(SocketAddress::v4(host, port));
    }
  }
  return candidates;
}

std::string search_failure_text(const RelayLookup& lookup, bool plain_text) {
  if (auto* answered = std::get_if<RelayLookup::Answered>(&lookup.state)) {
    return "The partner didn't answer at " + to_string(answered->address) +
           " on the internet relay. Is TAVRO open on their PC, with the relay connected?";
  }
  if (auto* failed = std::get_if<RelayLookup::Failed>(&lookup.state)) {
    return "Partner not found on this network. Internet relay: " + failed->text;
  }
  if (plain_text) return "Partner not found. Check the ID, or type their address.";
  return "Partner not found on this network. To reach a PC somewhere else, connect the internet relay "
         "(Settings → Internet relay).";
}

void handle_connect(NetState& state, const NetCommand::Connect& connect) {
  end_session(state, std::nullopt, true);
  if (connect.partner_id == state.own_id || relay_id(state.partner_id_slot) == connect.partner_id) {
    set_status(state, {SessionStatus::Failed{"That is this computer's own ID"}});
    return;
  }
  auto relay_network = wg::parse_ipv4_net(kRelayNetwork);

  LinkPhase::Searching search;
  bool id_search = true;
  std::string_view typed = connect.address ? trim_blanks(*connect.address) : std::string_view();
  if (!typed.empty()) {
    auto host_port = parse_typed_address(typed);
    auto resolved = host_port ? state.env.resolve(*host_port) : std::nullopt;
    auto resolved_v4 = resolved ? resolved->ip.ipv4() : std::nullopt;
    if (!resolved_v4) {
      set_status(state, {SessionStatus::Failed{"Can't understand the address \"" + std::string(typed) + "\""}});
      return;
    }
    if (!relay_network || !relay_network->contains(*resolved_v4)) {
      search.candidates = {*resolved};
      search.relay_lookup = {RelayLookup::NoLookup{}};
      id_search = false;
    }
  }
  if (id_search) {
    if (state.connect) {
      start_relay_lookup(state, connect.partner_id);
      search.relay_lookup = {RelayLookup::Pending{}};
    }
    search.candidates = probe_candidates(state.env.local_ipv4());
  }

  Instant now = state.now();
  search.psk = identity::derive_psk(connect.partner_id, connect.password);
  search.started = now;
  search.deadline = now + kSearchDeadline;
  search.target_id = connect.partner_id;
  state.phase = {std::move(search)};

  state.shared->with([&](SessionState& shared) {
    shared.partner_id = connect.partner_id;
    shared.chat.clear();
    shared.frame.reset();
  });
  set_status(state, {SessionStatus::Searching{}});
}

void handle_relay_answer(NetState& state, const RelayAnswer& answer) {
  auto* search = std::get_if<LinkPhase::Searching>(&state.phase.state);
  if (!search || answer.partner_id != search->target_id ||
      !std::holds_alternative<RelayLookup::Pending>(search->relay_lookup.state)) {
    return;
  }
  if (!answer.result) {
    search->relay_lookup = {RelayLookup::Failed{answer.result.error()}};
    return;
  }
  SocketAddress address = SocketAddress::v4(answer.result->address, answer.result->port);
  search->candidates.push_back(address);
  search->deadline = std::max(search->deadline, state.now() + kSearchAfterRelayAddress);
  search->last_probe.reset();
  search->relay_lookup = {RelayLookup::Answered{address}};
}

void run_search_timers(NetState& state, Instant now) {
  auto& search = std::get<LinkPhase::Searching>(state.phase.state);
  bool plain_text = !state.connect || tunnel_is_up(state, now);
  bool lookup_pending = std::holds_alternative<RelayLookup::Pending>(search.relay_lookup.state);
  bool goes_on = now <= search.deadline || (lookup_pending && now - search.started < kSearchWhileLookupPending);
  if (goes_on) {
    if (!search.last_probe || now - *search.last_probe > kProbeInterval) {
      Bytes probe = build_probe(search.target_id);
      for (const SocketAddress& candidate : search.candidates) send_to_partner(state.send_path, probe, candidate);
      search.last_probe = now;
    }
    return;
  }
  std::string text = search_failure_text(search.relay_lookup, plain_text);
  end_session(state, std::nullopt, false);
  set_status(state, {SessionStatus::Failed{std::move(text)}});
}

void relay_lookup_thread(Sender<RelayAnswer> answers, relay::RelayConnectFn connect, std::uint32_t partner_id) {
  answers.send(RelayAnswer{partner_id, connect(partner_id)});
}

}  // namespace tavro::net
