#pragma once
// One tunnel configuration and its only text form, the wg-quick file.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/bytes.h"
#include "wg/ipv4_net.h"

namespace tavro::wg {

struct WireGuardConfig {
  std::string endpoint;              // the hub's "host:port" as written; resolved when the engine starts
  std::vector<Ipv4Net> allowed_ips;  // never empty; every prefix at least 8
  std::optional<std::string> device_id;
  crypto::Key32 private_key;
  crypto::PublicKey peer_public_key{};
  std::uint32_t address = 0;                // this PC's tunnel address, host order
  std::uint16_t persistent_keepalive = 25;  // seconds, never 0
  std::optional<crypto::Key32> preshared_key;
};

// Reads a wg-quick text; the error is a text for the user, without a full stop.
std::expected<WireGuardConfig, std::string> parse_tunnel_config(std::string_view text);

std::string write_tunnel_config(const WireGuardConfig& config);

// A key from its 44-character base64 text (white space around it allowed).
std::expected<crypto::Key32, std::string> parse_wg_key(std::string_view text);

std::string key_to_base64(std::span<const std::uint8_t, 32> key);

// The X25519 public key of the configuration's private key.
crypto::PublicKey tunnel_config_public_key(const WireGuardConfig& config);

}  // namespace tavro::wg
