#pragma once
// The home screen's decisions: which ID this PC shows, and what Connect does.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "identity/id.h"
#include "net/session_shared.h"
#include "relay/relay_status.h"

namespace tavro::ui {

// The relay Partner ID once the relay has given one, else this PC's own ID.
identity::Id displayed_id(const relay::RelayStatus& relay, identity::Id local_id);

struct ConnectNothing {
  friend bool operator==(const ConnectNothing&, const ConnectNothing&) = default;
};
struct ConnectRefused {
  std::string text;  // shown as the Failed status; nothing is sent
  friend bool operator==(const ConnectRefused&, const ConnectRefused&) = default;
};
struct ConnectSend {
  identity::Id partner_id;
  std::string password;  // as typed
  friend bool operator==(const ConnectSend&, const ConnectSend&) = default;
};
using ConnectDecision = std::variant<ConnectNothing, ConnectRefused, ConnectSend>;

// asked: the button was clicked or Enter was pressed in one of the two boxes. While
// connecting nothing starts, whatever was asked.
ConnectDecision decide_connect(bool connecting, bool asked, std::string_view partner_id_input,
                               const std::string& partner_password_input);

// The Connect command of a ConnectSend, without a typed address.
net::NetCommand connect_command(const ConnectSend& send);

}  // namespace tavro::ui
