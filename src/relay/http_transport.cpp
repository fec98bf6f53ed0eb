#include "relay/http_transport.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace tavro::relay {
namespace {

struct Body {
  std::string text;
  bool over_limit = false;
};

std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  std::size_t bytes = size * count;
  if (body->text.size() + bytes > kMaxReplyBytes) {
    body->over_limit = true;
    return 0;  // stops the transfer
  }
  body->text.append(data, bytes);
  return bytes;
}

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

std::expected<HttpReply, std::string> perform(const HttpRequest& request, std::chrono::milliseconds timeout) {
  init_curl_once();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return std::unexpected(std::string("the HTTP client could not start"));
  CURL* handle = curl.get();
  char error_buffer[CURL_ERROR_SIZE] = {};
  Body body;

  std::unique_ptr<curl_slist, HeaderListDeleter> headers;
  auto add_header = [&](const std::string& line) { headers.reset(curl_slist_append(headers.release(), line.c_str())); };
  if (request.bearer_token) add_header("Authorization: Bearer " + *request.bearer_token);
  if (request.json_body) add_header("Content-Type: application/json");
  // No "Expect: 100-continue" pause before small bodies.
  add_header("Expect:");

  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  // The relay service speaks HTTP/1.1; libcurl would otherwise take HTTP/2 from a server that
  // offers it.
  curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(handle, CURLOPT_USERAGENT, std::string(kUserAgent).c_str());
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  if (request.json_body) {
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.json_body->size()));
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.json_body->data());
  }
  if (request.method == "POST" && !request.json_body) curl_easy_setopt(handle, CURLOPT_POST, 1L);
  if (request.method != "GET" && request.method != "POST") {
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  CURLcode result = curl_easy_perform(handle);
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && body.over_limit && status > 0)) {
    std::string text = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(result);
    return std::unexpected(std::move(text));
  }
  return HttpReply{static_cast<std::uint16_t>(status), std::move(body.text), body.over_limit};
}

}  // namespace

HttpTransport curl_transport(std::chrono::milliseconds timeout) {
  return [timeout](const HttpRequest& request) { return perform(request, timeout); };
}

}  // namespace tavro::relay
