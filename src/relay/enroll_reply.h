#pragma once
// The checks of an "/enroll" reply and of the tunnel address it gives.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "crypto/bytes.h"
#include "relay/relay_api.h"
#include "relay/relay_identity.h"
#include "wg/endpoint.h"

namespace tavro::relay {

struct EnrollReply {
  RelayIdentity identity;
  std::uint32_t assigned_ip = 0;
  crypto::PublicKey hub_public_key{};
  std::string endpoint;
};

using ResolveEndpoint = std::function<std::optional<wg::UdpEndpoint>(std::string_view)>;

// The required members (any failure is BadReply), then the optional hub key and endpoint with
// their built-in stand-ins.
std::expected<EnrollReply, RelayError> check_enroll_reply(const Json& reply, const ResolveEndpoint& resolve);

// Inside the relay network, and neither its network address, the hub's address after it, nor
// its broadcast address.
bool assigned_address_allowed(std::uint32_t address);

// The built-in hub public key.
crypto::PublicKey built_in_hub_public_key();

}  // namespace tavro::relay
