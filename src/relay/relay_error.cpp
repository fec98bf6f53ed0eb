#include "relay/relay_error.h"

namespace tavro::relay {
namespace {

template <class... Fns>
struct Overloaded : Fns... {
  using Fns::operator()...;
};

std::string http_message(std::uint16_t status) {
  switch (status) {
    case 400:
    case 413: return "The relay rejected the request. This is a TAVRO bug.";
    case 401: return "The relay doesn't know this PC any more. TAVRO is joining again.";
    case 404: return "Partner not found or offline.";
    case 409: return "This PC's key is already enrolled on the relay.";
    case 429: return "Too many requests to the relay. Wait a minute.";
    case 507: return "The relay is full. Contact the relay's operator.";
    default: return "The relay server had a problem (error " + std::to_string(status) + ").";
  }
}

}  // namespace

std::string relay_error_message(const RelayError& error) {
  using E = RelayError;
  return std::visit(
      Overloaded{
          [](const E::Http& http) { return http_message(http.status); },
          [](const E::Transport& transport) { return "Can't reach the relay server (" + transport.text + ")."; },
          [](const E::BadReply&) { return std::string("The relay server sent an answer TAVRO can't read."); },
          [](const E::NotConnected&) { return std::string("This PC's relay tunnel isn't connected yet."); },
          [](const E::UdpNotAllowed&) {
            return std::string("The relay doesn't allow TAVRO's connection type (UDP) to that partner.");
          },
      },
      error.error);
}

}  // namespace tavro::relay
