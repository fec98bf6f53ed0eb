#include "net/handshake_payload.h"

#include "base/byte_order.h"
#include "net/constants.h"

namespace tavro::net {

crypto::Bytes build_init_payload(const InitPayload& payload) {
  crypto::Bytes bytes(kInitPayloadBytes);
  write_le<std::uint32_t>(bytes, 0, payload.own_id);
  write_le<std::uint32_t>(bytes, 4, payload.target_id);
  write_le<std::uint32_t>(bytes, 8, payload.relay_partner_id);
  return bytes;
}

std::optional<InitiatorClaim> read_init_payload(crypto::ByteView payload, identity::Id responder_own_id) {
  if (payload.size() < kInitPayloadMinBytes) return std::nullopt;
  InitiatorClaim claim{.claimed_id = read_le<std::uint32_t>(payload, 0)};
  claim.target_id = payload.size() >= 8 ? read_le<std::uint32_t>(payload, 4) : responder_own_id;
  identity::Id relay_partner_id = payload.size() >= kInitPayloadBytes ? read_le<std::uint32_t>(payload, 8) : 0;
  claim.display_id = relay_partner_id != 0 ? relay_partner_id : claim.claimed_id;
  return claim;
}

}  // namespace tavro::net
