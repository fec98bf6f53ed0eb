#pragma once
// Finding the partner: the Connect command, probes, relay lookups and the search's end.
#include <optional>
#include <string>
#include <vector>

#include "net/address.h"
#include "net/net_state.h"

namespace tavro::net {

// Every probe port at 255.255.255.255, at the local /24 broadcast address (when there is a
// local address) and at 127.0.0.1.
std::vector<SocketAddress> probe_candidates(std::optional<Ipv4> local_address);

// Why a search that is over found nobody. plain_text: no relay, or the tunnel is up.
std::string search_failure_text(const RelayLookup& lookup, bool plain_text);

void handle_connect(NetState& state, const NetCommand::Connect& connect);
void handle_relay_answer(NetState& state, const RelayAnswer& answer);
void run_search_timers(NetState& state, Instant now);

// Asks the relay where the partner is and sends the answer back; a closed channel is ignored.
void relay_lookup_thread(Sender<RelayAnswer> answers, relay::RelayConnectFn connect, std::uint32_t partner_id);

}  // namespace tavro::net
