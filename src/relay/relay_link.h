#pragma once
// What the session thread holds of the relay client: the datagrams that arrive through the
// tunnel, the running tunnel for sending, the connect-via-relay call and this PC's Partner ID.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/channel.h"
#include "base/shared.h"
#include "wg/engine.h"
#include "wg/tunnel_datagram.h"

namespace tavro::relay {

// A partner's tunnel address (IPv4, host order) and UDP port.
struct RelayEndpoint {
  std::uint32_t address = 0;
  std::uint16_t port = 0;
};

// Asks the relay service where a Partner ID can be reached; blocks for seconds, safe on any
// thread. The error is a text for the user.
using RelayConnectFn = std::function<std::expected<RelayEndpoint, std::string>(std::uint32_t partner_id)>;

// The running engine while there is one; users copy the handle under the lock and use it after.
using TunnelSlot = Shared<std::shared_ptr<wg::WireGuardEngine>>;
using PartnerIdSlot = Shared<std::optional<std::uint32_t>>;

struct RelayLink {
  Receiver<wg::TunnelDatagram> datagrams;
  TunnelSlot tunnel_slot;
  RelayConnectFn connect;
  PartnerIdSlot partner_id_slot;
};

}  // namespace tavro::relay
