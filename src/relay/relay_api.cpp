#include "relay/relay_api.h"

#include <algorithm>
#include <cstdio>

#include "relay/constants.h"
#include "wg/ipv4_net.h"

namespace tavro::relay {
namespace {

std::string without_trailing_slashes(std::string_view url) {
  while (!url.empty() && url.back() == '/') url.remove_suffix(1);
  return std::string(url);
}

bool is_ascii_digits(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

bool equals_udp_ignoring_case(std::string_view text) {
  if (text.size() != 3) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(text[0]) == 'u' && lower(text[1]) == 'd' && lower(text[2]) == 'p';
}

const wg::Ipv4Net& relay_network() {
  static const wg::Ipv4Net network = *wg::parse_ipv4_net(kRelayNetworkText);
  return network;
}

}  // namespace

RelayClient make_http_client(std::string_view base_url, HttpTransport agent) {
  return {without_trailing_slashes(base_url), std::nullopt, std::move(agent)};
}

RelayClient make_token_client(std::string_view base_url, std::string token, HttpTransport agent) {
  return {without_trailing_slashes(base_url), std::move(token), std::move(agent)};
}

std::expected<std::optional<Json>, RelayError> relay_request(const RelayClient& client, std::string_view method,
                                                             std::string_view path, const std::optional<Json>& body) {
  HttpRequest request{std::string(method), client.base_url + std::string(path), client.token, std::nullopt};
  if (body) request.json_body = body->dump();
  auto reply = client.agent(request);
  if (!reply) return std::unexpected(RelayError{RelayError::Transport{std::move(reply.error())}});
  if (reply->status >= kHttpFirstError) return std::unexpected(RelayError{RelayError::Http{reply->status}});
  if (reply->status == kHttpNoContent) return std::optional<Json>();
  if (reply->body_over_limit) return std::unexpected(RelayError{RelayError::BadReply{}});
  Json value = Json::parse(reply->body, nullptr, false);
  if (value.is_discarded()) return std::unexpected(RelayError{RelayError::BadReply{}});
  return std::optional<Json>(std::move(value));
}

std::string strip_spaces(std::string_view text) {
  std::string stripped;
  for (char c : text) {
    if (c != ' ') stripped += c;
  }
  return stripped;
}

std::optional<std::uint32_t> parse_partner_id(const Json& value) {
  std::string text;
  if (value.is_string()) {
    text = value.get<std::string>();
  } else if (value.is_number()) {
    text = value.dump();
  } else {
    return std::nullopt;
  }
  text = strip_spaces(text);
  if (text.size() != kPartnerIdDigits || !is_ascii_digits(text)) return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(text));
}

const Json* json_member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

std::expected<RelayEndpoint, RelayError> check_connect_reply(const Json& reply,
                                                             std::optional<std::uint32_t> own_address) {
  const RelayError bad{RelayError::BadReply{}};
  const Json* you_online = json_member(reply, "you_online");
  if (you_online && you_online->is_boolean() && !you_online->get<bool>()) {
    return std::unexpected(RelayError{RelayError::NotConnected{}});
  }
  const Json* partner_ip = json_member(reply, "partner_ip");
  std::optional<std::uint32_t> address;
  if (partner_ip && partner_ip->is_string())
    address = wg::parse_ipv4_address(partner_ip->get_ref<const std::string&>());
  if (!address) return std::unexpected(bad);
  const Json* port = json_member(reply, "port");
  // An integer without sign: parsed text gives an unsigned number, a built value may be signed.
  if (!port || !port->is_number_integer()) return std::unexpected(bad);
  std::int64_t port_value = port->is_number_unsigned()
                                ? static_cast<std::int64_t>(std::min<std::uint64_t>(port->get<std::uint64_t>(), 65536))
                                : port->get<std::int64_t>();
  if (port_value < 1 || port_value > 65535) return std::unexpected(bad);
  const Json* protocols = json_member(reply, "protocols");
  if (protocols && protocols->is_array()) {
    bool udp = std::ranges::any_of(*protocols, [](const Json& element) {
      return element.is_string() && equals_udp_ignoring_case(element.get_ref<const std::string&>());
    });
    if (!udp) return std::unexpected(RelayError{RelayError::UdpNotAllowed{}});
  }
  if (!relay_network().contains(*address)) return std::unexpected(bad);
  // A relay that sends this PC to itself would have it probe its own address.
  if (own_address && *address == *own_address) return std::unexpected(bad);
  return RelayEndpoint{*address, static_cast<std::uint16_t>(port_value)};
}

std::expected<RelayEndpoint, RelayError> request_connect(const RelayClient& client, std::uint32_t partner_id,
                                                         std::optional<std::uint32_t> own_address) {
  char padded[16];
  std::snprintf(padded, sizeof padded, "%09u", partner_id);
  auto reply = relay_request(client, "POST", "/connect", Json{{"partner_id", padded}});
  if (!reply) return std::unexpected(reply.error());
  if (!*reply) return std::unexpected(RelayError{RelayError::BadReply{}});
  return check_connect_reply(**reply, own_address);
}

bool has_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    // U+0080 to U+009F in UTF-8.
    if (byte == 0xC2 && i + 1 < text.size()) {
      auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

}  // namespace tavro::relay
