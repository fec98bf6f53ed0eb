#include "wg/handshake.h"

#include <algorithm>

#include "crypto/x25519.h"
#include "wg/keys.h"

namespace tavro::wg {
namespace {

crypto::NoiseSetup noise_setup(const WireGuardConfig& config, const HandshakeKeys& keys) {
  crypto::NoiseSetup setup{.protocol_name = kConstruction,
                           .prologue = crypto::as_bytes(kIdentifier),
                           .local_static = config.private_key,
                           .psk = config.preshared_key.value_or(crypto::Key32()),
                           .local_static_public = keys.own_public_key};
  if (keys.static_static) setup.known_peer = crypto::StaticPeer{config.peer_public_key, *keys.static_static};
  return setup;
}

}  // namespace

HandshakeKeys handshake_keys(const WireGuardConfig& config) {
  HandshakeKeys keys;
  keys.own_public_key = public_key_from_private(config.private_key);
  keys.static_static = crypto::x25519(config.private_key, config.peer_public_key);
  keys.mac1_in = mac1_key(keys.own_public_key);
  keys.cookie_in = cookie_key(config.peer_public_key);
  keys.cookie_out = cookie_key(keys.own_public_key);
  return keys;
}

Tai64n tai64n(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  auto since_epoch = time.time_since_epoch();
  std::uint64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
  if (since_epoch.count() > 0) {
    auto whole = duration_cast<std::chrono::seconds>(since_epoch);
    seconds = static_cast<std::uint64_t>(whole.count());
    nanoseconds = static_cast<std::uint32_t>(duration_cast<std::chrono::nanoseconds>(since_epoch - whole).count());
  }
  std::uint64_t label = kTai64Base + seconds;
  Tai64n stamp{};
  for (int i = 0; i < 8; ++i) stamp[i] = static_cast<std::uint8_t>(label >> (56 - 8 * i));
  for (int i = 0; i < 4; ++i) stamp[8 + i] = static_cast<std::uint8_t>(nanoseconds >> (24 - 8 * i));
  return stamp;
}

bool is_newer(const Tai64n& candidate, const Tai64n& than) {
  // Both parts are big-endian, so byte order is number order.
  return std::lexicographical_compare(than.begin(), than.end(), candidate.begin(), candidate.end());
}

std::optional<SentInitiation> create_initiation(const WireGuardConfig& config, const HandshakeKeys& keys,
                                                std::uint32_t local_index, const Tai64n& timestamp) {
  crypto::NoiseSetup setup = noise_setup(config, keys);
  setup.remote_static = config.peer_public_key;
  auto handshake = crypto::NoiseHandshake::start(crypto::NoiseRole::Initiator, setup);
  if (!handshake) return std::nullopt;
  auto message = handshake->write_message(timestamp);
  if (!message || message->size() != kNoiseInitiationBytes) return std::nullopt;
  return SentInitiation{std::move(*handshake), build_initiation(local_index, *message, config.peer_public_key)};
}

std::optional<ReadInitiation> read_initiation(const WireGuardConfig& config, const HandshakeKeys& keys,
                                              const Initiation& initiation) {
  auto handshake = crypto::NoiseHandshake::start(crypto::NoiseRole::Responder, noise_setup(config, keys));
  if (!handshake) return std::nullopt;
  auto payload = handshake->read_message(initiation.noise_message, kHandshakePayloadBufferBytes);
  if (!payload || payload->size() != kTimestampBytes) return std::nullopt;
  if (handshake->remote_static() != config.peer_public_key) return std::nullopt;
  ReadInitiation read{std::move(*handshake), {}, initiation.sender_index};
  std::copy(payload->begin(), payload->end(), read.timestamp.begin());
  return read;
}

std::optional<Answer> answer_initiation(const WireGuardConfig& config, ReadInitiation& read,
                                        std::uint32_t local_index) {
  auto message = read.handshake.write_message(crypto::ByteView());
  if (!message || message->size() != kNoiseResponseBytes) return std::nullopt;
  auto transport = read.handshake.into_transport();
  if (!transport) return std::nullopt;
  return Answer{std::move(*transport),
                build_response(local_index, read.sender_index, *message, config.peer_public_key)};
}

std::optional<crypto::NoiseTransport> read_response(const crypto::NoiseHandshake& pending, const Response& response) {
  crypto::NoiseHandshake attempt = pending;
  if (!attempt.read_message(response.noise_message, kHandshakePayloadBufferBytes)) return std::nullopt;
  return attempt.into_transport();
}

}  // namespace tavro::wg
