#pragma once
// One HTTPS exchange with the relay service, and the libcurl client that makes it.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "relay/constants.h"

namespace tavro::relay {

struct HttpRequest {
  std::string method;  // "GET", "POST" or "DELETE"
  std::string url;
  std::optional<std::string> bearer_token;
  std::optional<std::string> json_body;
};

struct HttpReply {
  std::uint16_t status = 0;
  std::string body;              // at most kMaxReplyBytes
  bool body_over_limit = false;  // reading stopped at the limit
};

// No HTTP answer: the error is the HTTP client's description of the failure.
using HttpTransport = std::function<std::expected<HttpReply, std::string>(const HttpRequest&)>;

// libcurl with the user agent "TAVRO" and an overall time-out; HTTP/1.1 over https only, no
// redirect followed, the server's certificate always checked against the system's trusted roots
// and the host name. The time-out is a parameter only so that tests need not wait 15 s.
HttpTransport curl_transport(std::chrono::milliseconds timeout = kRequestTimeout);

}  // namespace tavro::relay
