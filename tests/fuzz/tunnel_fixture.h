#pragma once
// Fixed keys, timestamp and ephemeral keys shared by the tunnel fuzz target and its corpus
// maker, so that the corpus holds handshake messages and transport packets the target reads
// all the way through.
#include <optional>

#include "crypto/noise_handshake.h"
#include "crypto/noise_transport.h"
#include "crypto/test_keys.h"
#include "wg/config_text.h"
#include "wg/constants.h"
#include "wg/cookie.h"
#include "wg/handshake.h"
#include "wg/keys.h"

namespace tavro::fuzz {

using test::key_filled_with;

inline constexpr std::uint32_t kPcAddress = 0x0A0A0002;   // 10.10.0.2
inline constexpr std::uint32_t kHubAddress = 0x0A0A0001;  // 10.10.0.1
inline constexpr std::uint32_t kPcIndex = 0x01020304;

inline wg::WireGuardConfig tunnel_config(std::uint8_t own, std::uint8_t peer, std::uint32_t address) {
  wg::WireGuardConfig config;
  config.endpoint = "192.0.2.1:51824";
  config.allowed_ips = {{0x0A0A0000, 16}};
  config.private_key = key_filled_with(own);
  config.peer_public_key = wg::public_key_from_private(key_filled_with(peer));
  config.address = address;
  return config;
}
inline wg::WireGuardConfig pc_config() { return tunnel_config(0x21, 0x42, kPcAddress); }
inline wg::WireGuardConfig hub_config() { return tunnel_config(0x42, 0x21, kHubAddress); }

inline wg::Tai64n fixed_timestamp() {
  return wg::tai64n(std::chrono::system_clock::time_point(std::chrono::seconds(1'750'000'000)));
}

// The PC's handshake after its message 1, with a fixed ephemeral key.
inline std::optional<crypto::NoiseHandshake> pending_pc_initiation(crypto::Bytes* message1 = nullptr) {
  wg::WireGuardConfig config = pc_config();
  auto handshake =
      crypto::NoiseHandshake::start(crypto::NoiseRole::Initiator, {.protocol_name = wg::kConstruction,
                                                                   .prologue = crypto::as_bytes(wg::kIdentifier),
                                                                   .local_static = config.private_key,
                                                                   .remote_static = config.peer_public_key,
                                                                   .psk = crypto::Key32(),
                                                                   .ephemeral = key_filled_with(0x44)});
  if (!handshake) return std::nullopt;
  auto message = handshake->write_message(fixed_timestamp());
  if (!message) return std::nullopt;
  if (message1) *message1 = *message;
  return handshake;
}

// What the PC keeps of its initiation for the cookie reply that answers it: its mac1.
inline wg::CookieJar pc_sent_initiation() {
  crypto::Bytes message1;
  wg::CookieJar jar;
  if (!pending_pc_initiation(&message1)) return jar;
  crypto::Bytes initiation = wg::build_initiation(kPcIndex, message1, pc_config().peer_public_key);
  wg::seal_mac2(jar, initiation, {});
  return jar;
}

// Transport keys of the direction the target opens (corpus packets are sealed with the reverse).
inline crypto::NoiseTransport receiving_transport() {
  return crypto::NoiseTransport(key_filled_with(0x55), key_filled_with(0x66));
}
inline crypto::NoiseTransport sending_transport() {
  return crypto::NoiseTransport(key_filled_with(0x66), key_filled_with(0x55));
}

}  // namespace tavro::fuzz
