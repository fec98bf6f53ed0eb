#pragma once
// This PC's membership of the relay service, and its text in "relay-device.dat".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::relay {

struct RelayIdentity {
  std::string device_id;
  std::string token;  // sent as the bearer token; never shown
  std::uint32_t partner_id = 0;
  friend bool operator==(const RelayIdentity&, const RelayIdentity&) = default;
};

// "device_id={}\npartner_id={:09}\ntoken={}\n".
std::string device_file_text(const RelayIdentity& identity);

// The identity of a device file: the device id (any text), a nine-digit Partner ID (blanks
// allowed) and a token that is not empty; none without all three.
std::optional<RelayIdentity> parse_device_file(std::string_view text);

// The rest of the first line that begins with "key=", trimmed; lines end at a line feed, a
// carriage return before it belongs to the line break.
std::optional<std::string> find_key_value(std::string_view text, std::string_view key);

}  // namespace tavro::relay
