#pragma once
// The WireGuard cookie mechanism. The responder under load answers an initiation whose mac2
// is not valid with a cookie reply instead of any key agreement: a MAC of the initiator's
// address and port under a secret renewed every 120 s, sealed to the mac1 of that initiation.
// The initiator keeps the cookie and keys the mac2 of its next messages with it for 120 s.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "crypto/bytes.h"
#include "wg/constants.h"
#include "wg/endpoint.h"
#include "wg/messages.h"
#include "wg/session_slots.h"

namespace tavro::wg {

using Cookie = std::array<std::uint8_t, kCookieBytes>;

// The responder's half: its secret.
class CookieChecker {
 public:
  // The cookie of a source's address and port under the secret, which is renewed once it is
  // more than 120 s old.
  Cookie cookie_for(const UdpEndpoint& source, Instant now);

 private:
  crypto::Key32 secret_;
  std::optional<Instant> secret_made_;
};

// Whether mac2 is the MAC, under the cookie of the message's source, of the message up to mac2.
bool mac2_matches(const Cookie& cookie, crypto::ByteView covered, crypto::ByteView mac2);

// The 64-byte cookie reply to a message with this sender index and mac1, sealed with the key
// of the responder's own public key.
crypto::Bytes cookie_reply(const Cookie& cookie, std::uint32_t sender_index, crypto::ByteView mac1,
                           const crypto::Digest32& own_cookie_key);

// The sender's half, for this side's initiations and responses: the mac1 of the last handshake
// message sent, and the cookie a reply to it brought.
struct CookieJar {
  std::optional<Mac> last_mac1;
  std::optional<Cookie> cookie;
  Instant cookie_received{};
};

// Called for each handshake message just before it goes out (mac1 already in place): writes
// its mac2, keyed by a cookie received less than 120 s ago or else zero, and remembers its mac1.
void seal_mac2(CookieJar& jar, std::span<std::uint8_t> message, Instant now);

// Keeps the cookie of a reply that opens under the peer's cookie key with the last mac1 sent
// as associated data; false, and the jar unchanged, for any other.
bool take_cookie(CookieJar& jar, const CookieReply& reply, const crypto::Digest32& peer_cookie_key, Instant now);

}  // namespace tavro::wg
