#include "wg/config_text.h"

#include <optional>

#include "base/text.h"
#include "base/white_space.h"
#include "crypto/base64.h"
#include "wg/constants.h"
#include "wg/keys.h"

namespace tavro::wg {
namespace {

constexpr std::uint32_t kMaxKeepaliveSeconds = 65535;

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

std::string ascii_lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = ascii_lower(c);
  return lowered;
}

std::string_view section_name_of(std::string_view line) {
  auto bracket = [](char c) { return c == '[' || c == ']'; };
  while (!line.empty() && bracket(line.front())) line.remove_prefix(1);
  while (!line.empty() && bracket(line.back())) line.remove_suffix(1);
  return trim_white_space(line);
}

std::optional<std::uint32_t> first_address(std::string_view value) {
  for (const std::string& piece : split_at(value, ',')) {
    if (auto net = parse_ipv4_net(piece)) return net->addr;
  }
  return std::nullopt;
}

void collect_cidr_list(std::string_view value, std::vector<Ipv4Net>& nets) {
  for (const std::string& piece : split_at(value, ',')) {
    if (auto net = parse_ipv4_net(piece)) nets.push_back(*net);
  }
}

std::string format_allowed_ips(const std::vector<Ipv4Net>& nets) {
  std::string text;
  for (const Ipv4Net& net : nets) {
    if (!text.empty()) text += ", ";
    text += format_ipv4(net.addr) + "/" + std::to_string(net.prefix);
  }
  return text;
}

// The key of a trimmed text; a text that is no key is quoted as given.
std::expected<crypto::Key32, std::string> decode_key(std::string_view text, const std::string& quoted) {
  auto bytes = crypto::base64_decode(text);
  if (!bytes) return std::unexpected("\"" + quoted + "\" is not a WireGuard key");
  if (bytes->size() != kKeyBytes) {
    crypto::wipe(bytes->data(), bytes->size());
    return std::unexpected(std::string("A WireGuard key must be 32 bytes"));
  }
  std::array<std::uint8_t, kKeyBytes> key{};
  std::copy(bytes->begin(), bytes->end(), key.begin());
  crypto::Key32 secret(key);
  crypto::wipe(bytes->data(), bytes->size());
  crypto::wipe(key.data(), key.size());
  return secret;
}

// A private or pre-shared key's error quotes only its first characters.
std::expected<crypto::Key32, std::string> parse_secret_key(std::string_view text) {
  text = trim_white_space(text);
  return decode_key(text, first_characters(text, kQuotedSecretCharacters));
}

bool is_base64_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// A line the parser cannot read is quoted whole but for what may be a pasted key: every run of
// base64 characters as long as a key without its padding keeps only its first characters. No
// word of a wg-quick text is that long.
std::string quoted_unreadable_line(std::string_view line) {
  std::string quoted;
  for (std::size_t start = 0; start < line.size();) {
    std::size_t end = start;
    while (end < line.size() && is_base64_character(line[end])) ++end;
    if (end == start) {
      quoted += line[start++];
      continue;
    }
    std::string_view run = line.substr(start, end - start);
    quoted += run.size() >= kKeyLikeRunCharacters ? first_characters(run, kQuotedSecretCharacters) : std::string(run);
    start = end;
  }
  return quoted;
}

struct Reader {
  WireGuardConfig config;
  std::string section;
  int peer_sections = 0;
  bool address_seen = false;
  bool private_key_seen = false;
  bool public_key_seen = false;
  bool endpoint_seen = false;
  std::optional<std::uint16_t> keepalive;

  std::optional<std::string> interface_key(std::string_view key, std::string_view value) {
    if (equals_ignoring_case(key, "Address")) {
      auto address = first_address(value);
      address_seen = address.has_value();
      if (address) config.address = *address;
    } else if (equals_ignoring_case(key, "PrivateKey")) {
      auto parsed = parse_secret_key(value);
      if (!parsed) return parsed.error();
      config.private_key = *parsed;
      private_key_seen = true;
    }
    return std::nullopt;
  }

  std::optional<std::string> peer_key(std::string_view key, std::string_view value) {
    if (equals_ignoring_case(key, "Endpoint")) {
      config.endpoint = std::string(value);
      endpoint_seen = true;
    } else if (equals_ignoring_case(key, "PublicKey")) {
      auto parsed = parse_wg_key(value);
      if (!parsed) return parsed.error();
      config.peer_public_key = crypto::PublicKey(parsed->array());
      public_key_seen = true;
    } else if (equals_ignoring_case(key, "AllowedIPs")) {
      collect_cidr_list(value, config.allowed_ips);
    } else if (equals_ignoring_case(key, "PresharedKey")) {
      auto parsed = parse_secret_key(value);
      if (!parsed) return parsed.error();
      config.preshared_key = *parsed;
    } else if (equals_ignoring_case(key, "PersistentKeepalive")) {
      auto seconds = parse_unsigned_at_most(value, kMaxKeepaliveSeconds);
      keepalive = seconds ? static_cast<std::uint16_t>(*seconds) : kDefaultKeepaliveSeconds;
    }
    return std::nullopt;
  }

  // An error text ends the parse.
  std::optional<std::string> line(std::string_view text) {
    if (text.front() == '#') {
      std::string_view comment = text.substr(1);
      if (auto equals = comment.find('=');
          equals != std::string_view::npos &&
          equals_ignoring_case(trim_white_space(comment.substr(0, equals)), "DeviceId")) {
        config.device_id = std::string(trim_white_space(comment.substr(equals + 1)));
      }
      return std::nullopt;
    }
    if (text.front() == ';') return std::nullopt;
    if (text.front() == '[') {
      section = ascii_lowered(section_name_of(text));
      if (section == "peer") ++peer_sections;
      return std::nullopt;
    }
    auto equals = text.find('=');
    if (equals == std::string_view::npos) return "Can't read the line \"" + quoted_unreadable_line(text) + "\"";
    std::string_view key = trim_white_space(text.substr(0, equals));
    std::string_view value = trim_white_space(text.substr(equals + 1));
    if (section == "interface") return interface_key(key, value);
    if (section == "peer" && peer_sections == 1) return peer_key(key, value);
    return std::nullopt;
  }

  std::expected<WireGuardConfig, std::string> finish() {
    if (!address_seen) return std::unexpected("The file has no IPv4 Address under [Interface]");
    std::erase_if(config.allowed_ips, [](const Ipv4Net& net) { return net.prefix < kMinAllowedPrefix; });
    if (config.allowed_ips.empty()) config.allowed_ips.push_back({config.address, kFallbackAllowedPrefix});
    if (!private_key_seen) return std::unexpected("The file has no PrivateKey under [Interface]");
    if (!public_key_seen) return std::unexpected("The file has no PublicKey under [Peer]");
    if (!endpoint_seen) return std::unexpected("The file has no Endpoint under [Peer]");
    config.persistent_keepalive = keepalive && *keepalive != 0 ? *keepalive : kDefaultKeepaliveSeconds;
    return std::move(config);
  }
};

}  // namespace

std::expected<crypto::Key32, std::string> parse_wg_key(std::string_view text) {
  text = trim_white_space(text);
  return decode_key(text, std::string(text));
}

std::string key_to_base64(std::span<const std::uint8_t, 32> key) { return crypto::base64_encode(key); }

std::expected<WireGuardConfig, std::string> parse_tunnel_config(std::string_view text) {
  Reader reader;
  for (const std::string& raw : split_at(text, '\n')) {
    std::string_view line = trim_white_space(raw);
    if (line.empty()) continue;
    if (auto error = reader.line(line)) return std::unexpected(std::move(*error));
  }
  return reader.finish();
}

std::string write_tunnel_config(const WireGuardConfig& config) {
  std::string text;
  if (config.device_id) text += "# DeviceId = " + *config.device_id + "\n";
  text += "[Interface]\n";
  text += "PrivateKey = " + key_to_base64(config.private_key.array()) + "\n";
  text += "Address = " + format_ipv4(config.address) + "/32\n";
  text += "\n";
  text += "[Peer]\n";
  text += "PublicKey = " + key_to_base64(config.peer_public_key.array()) + "\n";
  if (config.preshared_key) text += "PresharedKey = " + key_to_base64(config.preshared_key->array()) + "\n";
  text += "Endpoint = " + config.endpoint + "\n";
  text += "AllowedIPs = " + format_allowed_ips(config.allowed_ips) + "\n";
  text += "PersistentKeepalive = " + std::to_string(config.persistent_keepalive) + "\n";
  return text;
}

crypto::PublicKey tunnel_config_public_key(const WireGuardConfig& config) {
  return public_key_from_private(config.private_key);
}

}  // namespace tavro::wg
