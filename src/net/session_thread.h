#pragma once
// The session thread "tunnel": its start, its socket and the records it shares with the UI.
#include <optional>
#include <string>
#include <utility>

#include "identity/identity.h"
#include "net/session_shared.h"
#include "relay/relay_link.h"

namespace tavro::net {

// Starts the thread (not joined) and returns its command sender and shared record.
std::pair<NetCommandSender, SessionShared> spawn_tunnel_thread(identity::Identity identity, std::string password,
                                                               std::optional<relay::RelayLink> link,
                                                               RepaintCallback repaint);

}  // namespace tavro::net
