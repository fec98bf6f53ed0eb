#include "relay/enroll_reply.h"

#include <algorithm>

#include "relay/constants.h"
#include "wg/config_text.h"
#include "wg/ipv4_net.h"

namespace tavro::relay {
namespace {

bool printable_without_blank(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= 0x21 && c <= 0x7E; });
}

const std::string* text_member(const Json& reply, std::string_view key) {
  const Json* member = json_member(reply, key);
  return member && member->is_string() ? &member->get_ref<const std::string&>() : nullptr;
}

crypto::PublicKey hub_key_of(const Json& reply) {
  if (const std::string* text = text_member(reply, "server_pubkey")) {
    if (auto key = wg::parse_wg_key(*text)) return crypto::PublicKey(key->array());
  }
  return built_in_hub_public_key();
}

std::string endpoint_of(const Json& reply, const ResolveEndpoint& resolve) {
  const std::string* text = text_member(reply, "endpoint");
  if (text && !has_control_character(*text) && resolve(*text)) return *text;
  return std::string(kDefaultHubEndpoint);
}

}  // namespace

crypto::PublicKey built_in_hub_public_key() {
  static const crypto::PublicKey key(wg::parse_wg_key(kBuiltInHubPublicKey)->array());
  return key;
}

std::expected<EnrollReply, RelayError> check_enroll_reply(const Json& reply, const ResolveEndpoint& resolve) {
  const RelayError bad{RelayError::BadReply{}};
  const std::string* token = text_member(reply, "device_token");
  if (!token || !printable_without_blank(*token)) return std::unexpected(bad);
  // The device id goes into line-based files: a line break in it would forge their lines.
  const std::string* device_id = text_member(reply, "device_id");
  if (!device_id || has_control_character(*device_id)) return std::unexpected(bad);
  const Json* partner_member = json_member(reply, "partner_id");
  std::optional<std::uint32_t> partner_id = partner_member ? parse_partner_id(*partner_member) : std::nullopt;
  if (!partner_id) return std::unexpected(bad);
  const std::string* assigned = text_member(reply, "assigned_ip");
  std::optional<std::uint32_t> address = assigned ? wg::parse_ipv4_address(*assigned) : std::nullopt;
  if (!address) return std::unexpected(bad);
  return EnrollReply{{*device_id, *token, *partner_id}, *address, hub_key_of(reply), endpoint_of(reply, resolve)};
}

bool assigned_address_allowed(std::uint32_t address) {
  static const wg::Ipv4Net network = *wg::parse_ipv4_net(kRelayNetworkText);
  std::uint32_t base = network.addr & (network.prefix == 0 ? 0 : ~0u << (32 - network.prefix));
  std::uint32_t broadcast = base | (network.prefix == 0 ? ~0u : ~(~0u << (32 - network.prefix)));
  return network.contains(address) && address != base && address != base + 1 && address != broadcast;
}

}  // namespace tavro::relay
