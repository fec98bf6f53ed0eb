#include "wg/cookie.h"

#include <algorithm>

#include "crypto/random.h"
#include "crypto/xaead.h"

namespace tavro::wg {
namespace {

constexpr std::size_t kSourceBytes = 6;

// The address and port as the cookie covers them: both big-endian.
std::array<std::uint8_t, kSourceBytes> source_bytes(const UdpEndpoint& source) {
  return {static_cast<std::uint8_t>(source.address >> 24), static_cast<std::uint8_t>(source.address >> 16),
          static_cast<std::uint8_t>(source.address >> 8),  static_cast<std::uint8_t>(source.address),
          static_cast<std::uint8_t>(source.port >> 8),     static_cast<std::uint8_t>(source.port)};
}

}  // namespace

Cookie CookieChecker::cookie_for(const UdpEndpoint& source, Instant now) {
  if (!secret_made_ || now - *secret_made_ > kCookieSecretLifetime) {
    crypto::random_bytes(std::span(secret_.data(), secret_.size()));
    secret_made_ = now;
  }
  return mac16(secret_.view(), source_bytes(source));
}

bool mac2_matches(const Cookie& cookie, crypto::ByteView covered, crypto::ByteView mac2) {
  return mac_matches(cookie, covered, mac2);
}

crypto::Bytes cookie_reply(const Cookie& cookie, std::uint32_t sender_index, crypto::ByteView mac1,
                           const crypto::Digest32& own_cookie_key) {
  return build_cookie_reply(sender_index, crypto::xaead_seal(crypto::Key32(own_cookie_key), cookie, mac1));
}

void seal_mac2(CookieJar& jar, std::span<std::uint8_t> message, Instant now) {
  std::span<std::uint8_t> mac1 = message.subspan(message.size() - 2 * kMacBytes, kMacBytes);
  std::span<std::uint8_t> mac2 = message.subspan(message.size() - kMacBytes);
  jar.last_mac1.emplace();
  std::copy(mac1.begin(), mac1.end(), jar.last_mac1->begin());
  if (!jar.cookie || now - jar.cookie_received > kCookieLifetime) {
    std::fill(mac2.begin(), mac2.end(), 0);
    return;
  }
  Mac mac = mac16(*jar.cookie, message.first(message.size() - kMacBytes));
  std::copy(mac.begin(), mac.end(), mac2.begin());
}

bool take_cookie(CookieJar& jar, const CookieReply& reply, const crypto::Digest32& peer_cookie_key, Instant now) {
  if (!jar.last_mac1) return false;
  auto opened = crypto::xaead_open(crypto::Key32(peer_cookie_key), reply.sealed_cookie, *jar.last_mac1);
  if (!opened || opened->size() != kCookieBytes) return false;
  jar.cookie.emplace();
  std::copy(opened->begin(), opened->end(), jar.cookie->begin());
  jar.cookie_received = now;
  return true;
}

}  // namespace tavro::wg
