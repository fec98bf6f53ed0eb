#pragma once
// The relay service API: one client per operation, the one request function every call goes
// through, Partner IDs in replies, and the connect request the session's lookups make.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "relay/http_transport.h"
#include "relay/relay_error.h"
#include "relay/relay_link.h"

namespace tavro::relay {

using Json = nlohmann::json;

struct RelayClient {
  std::string base_url;  // without trailing "/"
  std::optional<std::string> token;
  HttpTransport agent;
};

RelayClient make_http_client(std::string_view base_url, HttpTransport agent);
RelayClient make_token_client(std::string_view base_url, std::string token, HttpTransport agent);

// Success holds the reply's JSON value, or none for a 204 answer.
std::expected<std::optional<Json>, RelayError> relay_request(const RelayClient& client, std::string_view method,
                                                             std::string_view path,
                                                             const std::optional<Json>& body = std::nullopt);

std::string strip_spaces(std::string_view text);

// A JSON text or number of exactly nine digits once blanks are removed.
std::optional<std::uint32_t> parse_partner_id(const Json& value);

// A member of an object, or none (also when the value is no object).
const Json* json_member(const Json& object, std::string_view key);

// The checks of a "/connect" reply; own_address is this PC's own tunnel address, never a
// partner's.
std::expected<RelayEndpoint, RelayError> check_connect_reply(const Json& reply,
                                                             std::optional<std::uint32_t> own_address);

std::expected<RelayEndpoint, RelayError> request_connect(const RelayClient& client, std::uint32_t partner_id,
                                                         std::optional<std::uint32_t> own_address);

// Whether the text holds a control character (C0, DEL or C1).
bool has_control_character(std::string_view text);

}  // namespace tavro::relay
