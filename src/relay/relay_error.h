#pragma once
// What can go wrong with a request to the relay service, and its text for the user.
#include <cstdint>
#include <string>
#include <variant>

namespace tavro::relay {

struct RelayError {
  struct Http {
    std::uint16_t status = 0;
    friend bool operator==(const Http&, const Http&) = default;
  };
  struct Transport {
    std::string text;  // the HTTP client's description
    friend bool operator==(const Transport&, const Transport&) = default;
  };
  struct BadReply {
    friend bool operator==(const BadReply&, const BadReply&) = default;
  };
  struct NotConnected {
    friend bool operator==(const NotConnected&, const NotConnected&) = default;
  };
  struct UdpNotAllowed {
    friend bool operator==(const UdpNotAllowed&, const UdpNotAllowed&) = default;
  };

  std::variant<Http, Transport, BadReply, NotConnected, UdpNotAllowed> error;
  friend bool operator==(const RelayError&, const RelayError&) = default;

  bool is_status(std::uint16_t status) const {
    const auto* http = std::get_if<Http>(&error);
    return http && http->status == status;
  }
};

std::string relay_error_message(const RelayError& error);

}  // namespace tavro::relay
