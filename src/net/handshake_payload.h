#pragma once
// The payload of handshake message 1: who the initiator is and whom it asks for.
#include <optional>

#include "crypto/bytes.h"
#include "identity/id.h"

namespace tavro::net {

struct InitPayload {
  identity::Id own_id = 0;            // the initiator's key-derived ID
  identity::Id target_id = 0;         // the ID its user typed
  identity::Id relay_partner_id = 0;  // the initiator's relay Partner ID, 0 without one
};

// What the responder reads from a message 1 payload.
struct InitiatorClaim {
  identity::Id claimed_id = 0;
  identity::Id target_id = 0;
  identity::Id display_id = 0;  // the ID the responder shows for this partner
};

crypto::Bytes build_init_payload(const InitPayload& payload);

// Reads a payload of 4 bytes or more, filling what a short one leaves out: the target is
// responder_own_id below 8 bytes, the display ID the claimed ID below 12 bytes or when 0.
std::optional<InitiatorClaim> read_init_payload(crypto::ByteView payload, identity::Id responder_own_id);

}  // namespace tavro::net
