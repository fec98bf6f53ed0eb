// The relay client's HTTP side against HTTPS servers of the test's own on loopback, trusted
// through the system store of the mount namespace relay_http_e2e.sh makes: certificates,
// protocols, redirects, time-outs, statuses and reply limits, through libcurl as built.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "relay/constants.h"
#include "relay/enroll_reply.h"
#include "relay/relay_api.h"

namespace tavro::relay {
namespace {

using namespace std::chrono_literals;

std::string certs(const std::string& name) {
  const char* folder = std::getenv("RELAY_TEST_CERTS");
  return std::string(folder ? folder : ".") + "/" + name;
}

// A server on 127.0.0.1 with one handler for every path; counts the requests that reached it.
class TestServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  TestServer(const std::string& cert, Handler handler, bool tls = true) {
    if (tls) {
      server_ = std::make_unique<httplib::SSLServer>(certs(cert + ".crt").c_str(), certs(cert + ".key").c_str());
    } else {
      server_ = std::make_unique<httplib::Server>();
    }
    // Counted before any body is read, so a request that only began counts too.
    server_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
      ++requests;
      last_authorization = request.get_header_value("Authorization");
      last_agent = request.get_header_value("User-Agent");
      last_path = request.path;
      last_version = request.version;
      return httplib::Server::HandlerResponse::Unhandled;
    });
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    server_->Delete(".*", handler);
    port = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(1ms);
  }
  ~TestServer() {
    server_->stop();
    thread_.join();
  }

  std::string url() const { return "https://relay.tavro.invalid:" + std::to_string(port); }

  // Chooses HTTP/2 in the TLS handshake whenever the client offers it, as a server that speaks
  // both does, and keeps the protocols the client offered.
  void offer_http2() {
    SSL_CTX* context = static_cast<httplib::SSLServer&>(*server_).ssl_context();
    SSL_CTX_set_alpn_select_cb(
        context,
        [](SSL*, const unsigned char** chosen, unsigned char* chosen_length, const unsigned char* offer,
           unsigned int offer_length, void* self) {
          static constexpr unsigned char kOurs[] = "\x02h2\x08http/1.1";
          auto* server = static_cast<TestServer*>(self);
          server->offered_protocols.clear();
          for (unsigned int at = 0; at < offer_length; at += 1 + offer[at]) {
            if (!server->offered_protocols.empty()) server->offered_protocols += ",";
            server->offered_protocols.append(reinterpret_cast<const char*>(offer + at + 1), offer[at]);
          }
          int found = SSL_select_next_proto(const_cast<unsigned char**>(chosen), chosen_length, kOurs, sizeof kOurs - 1,
                                            offer, offer_length);
          return found == OPENSSL_NPN_NEGOTIATED ? SSL_TLSEXT_ERR_OK : SSL_TLSEXT_ERR_NOACK;
        },
        this);
  }

  int port = 0;
  std::atomic<int> requests = 0;
  std::string last_authorization, last_agent, last_path, last_version, offered_protocols;

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
};

void reply_json(httplib::Response& response, int status, const std::string& body) {
  response.status = status;
  response.set_content(body, "application/json");
}

RelayClient client_for(const TestServer& server, std::chrono::milliseconds timeout = 5s) {
  return make_token_client(server.url(), "tok-secret-123", curl_transport(timeout));
}

TEST(RelayHttp, EveryStatusOfTheTableIsAnHttpErrorWithItsText) {
  struct Row {
    int status;
    std::string text;
  };
  const std::vector<Row> rows = {
      {400, "The relay rejected the request. This is a TAVRO bug."},
      {401, "The relay doesn't know this PC any more. TAVRO is joining again."},
      {404, "Partner not found or offline."},
      {409, "This PC's key is already enrolled on the relay."},
      {413, "The relay rejected the request. This is a TAVRO bug."},
      {429, "Too many requests to the relay. Wait a minute."},
      {500, "The relay server had a problem (error 500)."},
      {502, "The relay server had a problem (error 502)."},
      {507, "The relay is full. Contact the relay's operator."},
      {418, "The relay server had a problem (error 418)."},
  };
  int status = 0;
  TestServer server("relay",
                    [&](const auto&, auto& response) { reply_json(response, status, R"({"device_token":"x"})"); });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.status);
    status = row.status;
    auto outcome = relay_request(client_for(server), "GET", "/me");
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), RelayError{RelayError::Http{static_cast<std::uint16_t>(row.status)}});
    EXPECT_EQ(relay_error_message(outcome.error()), row.text);
  }
}

TEST(RelayHttp, TheRequestCarriesTheUserAgentTheTokenAndTheJsonBody) {
  std::string body, type, method;
  TestServer server("relay", [&](const auto& request, auto& response) {
    body = request.body;
    type = request.get_header_value("Content-Type");
    method = request.method;
    reply_json(response, 200, R"({"ok":true})");
  });
  auto outcome = relay_request(client_for(server), "POST", "/connect", Json{{"partner_id", "012345678"}});
  ASSERT_TRUE(outcome);
  EXPECT_EQ((**outcome)["ok"], true);
  EXPECT_EQ(server.last_agent, "TAVRO");
  EXPECT_EQ(server.last_authorization, "Bearer tok-secret-123");
  EXPECT_EQ(method, "POST");
  EXPECT_EQ(type, "application/json");
  EXPECT_EQ(body, R"({"partner_id":"012345678"})");

  auto removed = relay_request(client_for(server), "DELETE", "/me");
  EXPECT_EQ(method, "DELETE");
  auto plain = relay_request(make_http_client(server.url() + "//", curl_transport()), "GET", "/health");
  ASSERT_TRUE(plain);
  EXPECT_EQ(server.last_path, "/health");
  EXPECT_EQ(server.last_authorization, "");
}

TEST(RelayHttp, RequestsAreHttp11AlsoToAServerThatOffersHttp2) {
  TestServer server("relay", [](const auto&, auto& response) { reply_json(response, 200, R"({"ok":true})"); });
  server.offer_http2();
  auto outcome = relay_request(client_for(server), "GET", "/health");
  EXPECT_EQ(server.offered_protocols, "http/1.1");
  ASSERT_TRUE(outcome) << relay_error_message(outcome.error());
  EXPECT_EQ((**outcome)["ok"], true);
  EXPECT_EQ(server.last_version, "HTTP/1.1");
}

TEST(RelayHttp, NoContentIsSuccessWithoutValueAndBadForConnect) {
  TestServer server("relay", [](const auto&, auto& response) { response.status = 204; });
  auto outcome = relay_request(client_for(server), "DELETE", "/me");
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(*outcome);
  auto connect = request_connect(client_for(server), 12345678, std::nullopt);
  ASSERT_FALSE(connect);
  EXPECT_EQ(connect.error(), RelayError{RelayError::BadReply{}});
}

TEST(RelayHttp, RepliesOverSixtyFourKibibytesAreBadReplies) {
  // A JSON text of exactly the given size.
  auto json_of_size = [](std::size_t size) { return "\"" + std::string(size - 2, 'a') + "\""; };
  struct Row {
    std::string name;
    int status;
    std::size_t size;
    bool chunked;
    std::optional<RelayError> error;
  };
  const std::vector<Row> rows = {
      {"exactly the limit", 200, kMaxReplyBytes, false, std::nullopt},
      {"one byte over", 200, kMaxReplyBytes + 1, false, RelayError{RelayError::BadReply{}}},
      {"far over, chunked", 200, 4 * kMaxReplyBytes, true, RelayError{RelayError::BadReply{}}},
      {"an error status with a long body", 404, 4 * kMaxReplyBytes, false, RelayError{RelayError::Http{404}}},
  };
  const Row* current = nullptr;
  TestServer server("relay", [&](const auto&, httplib::Response& response) {
    response.status = current->status;
    if (!current->chunked) return response.set_content(json_of_size(current->size), "application/json");
    auto text = std::make_shared<std::string>(json_of_size(current->size));
    response.set_chunked_content_provider("application/json", [text](std::size_t offset, httplib::DataSink& sink) {
      if (offset < text->size()) {
        sink.write(text->data() + offset, std::min<std::size_t>(8192, text->size() - offset));
      } else {
        sink.done();
      }
      return true;
    });
  });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    current = &row;
    auto outcome = relay_request(client_for(server), "GET", "/health");
    if (row.error) {
      ASSERT_FALSE(outcome);
      EXPECT_EQ(outcome.error(), *row.error);
    } else {
      ASSERT_TRUE(outcome);
      EXPECT_EQ((*outcome)->get<std::string>().size(), row.size - 2);
    }
  }
}

TEST(RelayHttp, RedirectsAreNotFollowed) {
  std::atomic<int> target_hits = 0;
  TestServer target("relay", [&](const auto&, auto& response) {
    ++target_hits;
    reply_json(response, 200, R"({"ok":true})");
  });
  for (int status : {301, 302, 307, 308}) {
    SCOPED_TRACE(status);
    TestServer server("relay", [&](const auto&, auto& response) {
      response.status = status;
      response.set_header("Location", target.url() + "/health");
    });
    auto outcome = relay_request(client_for(server), "GET", "/health");
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), RelayError{RelayError::BadReply{}});
  }
  EXPECT_EQ(target_hits, 0);
}

// Each fault is a Transport error, and a server that is not the relay never sees the token.
TEST(RelayHttp, TransportFaults) {
  struct Row {
    std::string name;
    std::string cert;
    bool tls;
    std::string scheme;
    std::chrono::milliseconds delay;
  };
  const std::vector<Row> rows = {
      {"a certificate of another CA", "other-ca", true, "https", 0ms},
      {"a certificate for another name", "other-name", true, "https", 0ms},
      {"plain http", "relay", false, "http", 0ms},
      {"an answer after the time-out", "relay", true, "https", 1500ms},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestServer server(
        row.cert,
        [&](const auto&, auto& response) {
          std::this_thread::sleep_for(row.delay);
          reply_json(response, 200, R"({"ok":true})");
        },
        row.tls);
    std::string url = row.scheme + "://relay.tavro.invalid:" + std::to_string(server.port);
    auto outcome = relay_request(make_token_client(url, "tok-secret-123", curl_transport(400ms)), "GET", "/me");
    ASSERT_FALSE(outcome);
    const auto* transport = std::get_if<RelayError::Transport>(&outcome.error().error);
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->text.find("tok-secret"), std::string::npos);
    EXPECT_EQ(relay_error_message(outcome.error()).find("tok-secret"), std::string::npos);
    if (row.delay == 0ms) {
      EXPECT_EQ(server.requests, 0) << "the request reached a server that is not the relay";
    }
  }
}

TEST(RelayHttp, ARefusedConnectionIsATransportError) {
  int port;
  {
    TestServer gone("relay", [](const auto&, auto&) {});
    port = gone.port;
  }
  auto outcome = relay_request(
      make_http_client("https://relay.tavro.invalid:" + std::to_string(port), curl_transport()), "GET", "/health");
  ASSERT_FALSE(outcome);
  const auto* transport = std::get_if<RelayError::Transport>(&outcome.error().error);
  ASSERT_NE(transport, nullptr);
  EXPECT_NE(relay_error_message(outcome.error()).find("Can't reach the relay server ("), std::string::npos);
}

TEST(RelayHttp, EnrollRepliesAreCheckedAsTheyArrive) {
  std::string reply;
  TestServer server("relay", [&](const auto&, auto& response) { reply_json(response, 200, reply); });
  auto resolve = [](std::string_view) { return std::optional<wg::UdpEndpoint>(wg::UdpEndpoint{1, 2}); };
  auto enroll_with = [&](std::string body) -> std::expected<EnrollReply, RelayError> {
    reply = std::move(body);
    auto outcome = relay_request(make_http_client(server.url(), curl_transport()), "POST", "/enroll", Json::object());
    if (!outcome) return std::unexpected(outcome.error());
    return check_enroll_reply(**outcome, resolve);
  };
  auto good = enroll_with(
      R"({"device_token":"t","device_id":"d","partner_id":"012 345 678","assigned_ip":"10.10.0.9","endpoint":"1.2.3.4:5\n"})");
  ASSERT_TRUE(good);
  EXPECT_EQ(good->identity.partner_id, 12345678u);
  EXPECT_EQ(good->endpoint, kDefaultHubEndpoint);
  auto broken =
      enroll_with(R"({"device_token":"t","device_id":"d\u0007","partner_id":"012345678","assigned_ip":"10.10.0.9"})");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error(), RelayError{RelayError::BadReply{}});
}

}  // namespace
}  // namespace tavro::relay
