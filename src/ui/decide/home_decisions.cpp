#include "ui/decide/home_decisions.h"

#include "identity/psk.h"

namespace tavro::ui {

identity::Id displayed_id(const relay::RelayStatus& relay, identity::Id local_id) {
  return relay.partner_id.value_or(local_id);
}

ConnectDecision decide_connect(bool connecting, bool asked, std::string_view partner_id_input,
                               const std::string& partner_password_input) {
  if (connecting || !asked) return ConnectNothing{};
  std::optional<identity::Id> partner_id = identity::parse_typed_id(partner_id_input);
  if (!partner_id) return ConnectRefused{"A partner ID has 9 digits"};
  // The same white space the key derivation trims; lower-casing never empties a text.
  if (identity::normalise_password(partner_password_input).empty()) {
    return ConnectRefused{"Type your partner's password"};
  }
  return ConnectSend{*partner_id, partner_password_input};
}

net::NetCommand connect_command(const ConnectSend& send) {
  return {net::NetCommand::Connect{send.partner_id, send.password, std::nullopt}};
}

}  // namespace tavro::ui
