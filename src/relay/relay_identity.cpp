#include "relay/relay_identity.h"

#include <cstdio>

#include "base/text.h"
#include "base/white_space.h"
#include "relay/relay_api.h"

namespace tavro::relay {

std::string device_file_text(const RelayIdentity& identity) {
  char partner_id[16];
  std::snprintf(partner_id, sizeof partner_id, "%09u", identity.partner_id);
  return "device_id=" + identity.device_id + "\npartner_id=" + partner_id + "\ntoken=" + identity.token + "\n";
}

std::optional<RelayIdentity> parse_device_file(std::string_view text) {
  auto device_id = find_key_value(text, "device_id");
  auto partner_text = find_key_value(text, "partner_id");
  auto token = find_key_value(text, "token");
  if (!device_id || !partner_text || !token || token->empty()) return std::nullopt;
  auto partner_id = parse_partner_id(Json(*partner_text));
  if (!partner_id) return std::nullopt;
  return RelayIdentity{std::move(*device_id), std::move(*token), *partner_id};
}

std::optional<std::string> find_key_value(std::string_view text, std::string_view key) {
  for (std::string line : split_at(text, '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == '=') {
      return std::string(trim_white_space(std::string_view(line).substr(key.size() + 1)));
    }
  }
  return std::nullopt;
}

}  // namespace tavro::relay
