#include <mutex>

#include "relay/relay_api.h"
#include "relay/relay_client.h"
#include "relay/relay_decisions.h"

namespace tavro::relay {
namespace {

struct ConnectViaRelay {
  ConnectViaRelay(std::string base_url, TokenSlot token_slot, RelayCommandSender rejoin_sender, TunnelSlot tunnel_slot,
                  RelayEnvironment env)
      : base_url(std::move(base_url)),
        token_slot(std::move(token_slot)),
        rejoin_sender(std::move(rejoin_sender)),
        tunnel_slot(std::move(tunnel_slot)),
        env(std::move(env)) {}

  std::string base_url;
  TokenSlot token_slot;
  std::mutex sender_mutex;
  RelayCommandSender rejoin_sender;
  TunnelSlot tunnel_slot;
  RelayEnvironment env;

  std::optional<std::uint32_t> own_address() {
    std::shared_ptr<wg::WireGuardEngine> engine = tunnel_slot->snapshot();
    if (!engine) return std::nullopt;
    return engine->config.address;
  }

  std::expected<RelayEndpoint, std::string> operator()(std::uint32_t partner_id) {
    std::optional<std::string> token = token_slot->snapshot();
    if (!token) return std::unexpected(std::string(kNotJoinedText));
    RelayClient client = make_token_client(base_url, *token, env.agent);
    auto outcome = request_connect(client, partner_id, own_address());
    if (!outcome && std::holds_alternative<RelayError::NotConnected>(outcome.error().error)) {
      env.sleep(kNotConnectedPause);
      outcome = request_connect(client, partner_id, own_address());
    }
    if (outcome) return *outcome;
    const RelayError& error = outcome.error();
    if (error.is_status(401)) {
      std::lock_guard lock(sender_mutex);
      (void)rejoin_sender.send({RelayCommand::Rejoin{*token}});
    }
    if (error.is_status(400)) return std::unexpected(std::string(kInvalidPartnerText));
    return std::unexpected(relay_error_message(error));
  }
};

}  // namespace

RelayConnectFn make_connect_via_relay(std::string base_url, TokenSlot token_slot, RelayCommandSender rejoin_sender,
                                      TunnelSlot tunnel_slot, RelayEnvironment env) {
  auto call = std::make_shared<ConnectViaRelay>(std::move(base_url), std::move(token_slot), std::move(rejoin_sender),
                                                std::move(tunnel_slot), std::move(env));
  return [call](std::uint32_t partner_id) { return (*call)(partner_id); };
}

}  // namespace tavro::relay
