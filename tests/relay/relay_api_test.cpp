#include <gtest/gtest.h>

#include "crypto/base64.h"
#include "crypto/blake2s.h"
#include "relay/constants.h"
#include "relay/enroll_reply.h"
#include "relay/fake_relay.h"
#include "relay/relay_api.h"
#include "wg/ipv4_net.h"

namespace tavro::relay {
namespace {

using test::json_reply;
using test::ScriptedRelay;

using test::ip;

TEST(RelayErrorText, EachVariantHasItsText) {
  struct Row {
    RelayError error;
    std::string text;
  };
  const std::vector<Row> rows = {
      {{RelayError::Transport{"Timeout was reached"}}, "Can't reach the relay server (Timeout was reached)."},
      {{RelayError::Http{400}}, "The relay rejected the request. This is a TAVRO bug."},
      {{RelayError::Http{413}}, "The relay rejected the request. This is a TAVRO bug."},
      {{RelayError::Http{401}}, "The relay doesn't know this PC any more. TAVRO is joining again."},
      {{RelayError::Http{404}}, "Partner not found or offline."},
      {{RelayError::Http{409}}, "This PC's key is already enrolled on the relay."},
      {{RelayError::Http{429}}, "Too many requests to the relay. Wait a minute."},
      {{RelayError::Http{507}}, "The relay is full. Contact the relay's operator."},
      {{RelayError::Http{503}}, "The relay server had a problem (error 503)."},
      {{RelayError::BadReply{}}, "The relay server sent an answer TAVRO can't read."},
      {{RelayError::NotConnected{}}, "This PC's relay tunnel isn't connected yet."},
      {{RelayError::UdpNotAllowed{}}, "The relay doesn't allow TAVRO's connection type (UDP) to that partner."},
  };
  for (const Row& row : rows) EXPECT_EQ(relay_error_message(row.error), row.text);
}

TEST(PartnerIdInReplies, NineDigitsAfterBlanksAreRemoved) {
  struct Row {
    Json value;
    std::optional<std::uint32_t> id;
  };
  const std::vector<Row> rows = {
      {"012345678", 12345678},      {123456789, 123456789},
      {"012 345 678", 12345678},    {"000000000", 0},
      {12345678, std::nullopt},     {"12345678", std::nullopt},
      {"0123456789", std::nullopt}, {"012\t345678", std::nullopt},
      {"01234567x", std::nullopt},  {123456789.0, std::nullopt},
      {-12345678, std::nullopt},    {true, std::nullopt},
      {nullptr, std::nullopt},      {Json::array({1}), std::nullopt},
      {"٠١٢٣٤٥٦٧٨", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value.dump());
    EXPECT_EQ(parse_partner_id(row.value), row.id);
  }
  EXPECT_EQ(strip_spaces(" a b\tc "), "ab\tc");
}

struct EnrollRow {
  std::string name;
  Json reply;
  bool good;
};

Json good_enroll() {
  return {{"device_token", "tok-1"}, {"device_id", "dev 1"}, {"partner_id", "012345678"}, {"assigned_ip", "10.10.0.2"}};
}

Json with(Json reply, const std::string& key, Json value) {
  if (value.is_discarded()) {
    reply.erase(key);
  } else {
    reply[key] = std::move(value);
  }
  return reply;
}

const Json kMissing = Json(Json::value_t::discarded);

std::optional<wg::UdpEndpoint> numeric_only(std::string_view text) {
  if (text == "1.2.3.4:5") return wg::UdpEndpoint{ip("1.2.3.4"), 5};
  return std::nullopt;
}

TEST(EnrollReplyChecks, MissingOrMistypedRequiredMembersAreBadReplies) {
  const std::vector<EnrollRow> rows = {
      {"good", good_enroll(), true},
      {"empty device id", with(good_enroll(), "device_id", ""), true},
      {"partner id as a number", with(good_enroll(), "partner_id", 123456789), true},
      {"no token", with(good_enroll(), "device_token", kMissing), false},
      {"empty token", with(good_enroll(), "device_token", ""), false},
      {"token with a blank", with(good_enroll(), "device_token", "tok 1"), false},
      {"token above 0x7E", with(good_enroll(), "device_token", "tok\u00e9"), false},
      {"token as a number", with(good_enroll(), "device_token", 17), false},
      {"no device id", with(good_enroll(), "device_id", kMissing), false},
      {"device id as a number", with(good_enroll(), "device_id", 1), false},
      {"device id with a line feed", with(good_enroll(), "device_id", "dev\npartner_id=1"), false},
      {"device id with DEL", with(good_enroll(), "device_id", "dev\x7f"), false},
      {"device id with a C1 control", with(good_enroll(), "device_id", "dev\u0085"), false},
      {"no partner id", with(good_enroll(), "partner_id", kMissing), false},
      {"eight-digit number", with(good_enroll(), "partner_id", 12345678), false},
      {"partner id as a boolean", with(good_enroll(), "partner_id", true), false},
      {"no address", with(good_enroll(), "assigned_ip", kMissing), false},
      {"address with a prefix", with(good_enroll(), "assigned_ip", "10.10.0.2/16"), false},
      {"address as a number", with(good_enroll(), "assigned_ip", 168427522), false},
      {"not an object", Json::array({good_enroll()}), false},
  };
  for (const EnrollRow& row : rows) {
    SCOPED_TRACE(row.name);
    auto checked = check_enroll_reply(row.reply, numeric_only);
    EXPECT_EQ(checked.has_value(), row.good);
    if (!row.good) {
      EXPECT_EQ(checked.error(), RelayError{RelayError::BadReply{}});
    }
  }
}

TEST(EnrollReplyChecks, OptionalMembersFallBackWithoutFailing) {
  std::array<std::uint8_t, crypto::PublicKey::kBytes> sevens{};
  sevens.fill(7);
  crypto::PublicKey key(sevens);
  std::string key_text = crypto::base64_encode(key.view());
  struct Row {
    std::string name;
    Json pubkey, endpoint;
    crypto::PublicKey want_key;
    std::string want_endpoint;
  };
  const std::vector<Row> rows = {
      {"both given", key_text, "1.2.3.4:5", key, "1.2.3.4:5"},
      {"both missing", kMissing, kMissing, built_in_hub_public_key(), std::string(kDefaultHubEndpoint)},
      {"key of 31 bytes", key_text.substr(0, 40) + "AA==", kMissing, built_in_hub_public_key(),
       std::string(kDefaultHubEndpoint)},
      {"mistyped", 5, Json::array(), built_in_hub_public_key(), std::string(kDefaultHubEndpoint)},
      {"endpoint that does not resolve", kMissing, "nowhere:5", built_in_hub_public_key(),
       std::string(kDefaultHubEndpoint)},
      {"endpoint with a control character", kMissing, "1.2.3.4:5\r", built_in_hub_public_key(),
       std::string(kDefaultHubEndpoint)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Json reply = with(with(good_enroll(), "server_pubkey", row.pubkey), "endpoint", row.endpoint);
    auto checked = check_enroll_reply(reply, [](std::string_view text) {
      // The control character must be refused before any resolution is tried.
      EXPECT_EQ(text.find('\r'), std::string_view::npos);
      return numeric_only(text);
    });
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->hub_public_key, row.want_key);
    EXPECT_EQ(checked->endpoint, row.want_endpoint);
  }
}

TEST(EnrollReplyChecks, AssignedAddressesInsideTheRelayNetworkOnly) {
  for (auto [text, allowed] : std::vector<std::pair<std::string, bool>>{{"10.10.0.2", true},
                                                                        {"10.10.255.254", true},
                                                                        {"10.10.0.1", false},
                                                                        {"10.10.0.0", false},
                                                                        {"10.10.255.255", false},
                                                                        {"10.11.0.5", false}}) {
    EXPECT_EQ(assigned_address_allowed(ip(text)), allowed) << text;
  }
}

// The built-in hub key is the first hash of its label that lies on the curve: a point that
// nobody derived from a private key.
TEST(BuiltInHubKey, IsTheHashOfItsLabel) {
  std::array<std::uint8_t, 1> counter{0};
  crypto::Digest32 digest = crypto::blake2s_256({crypto::as_bytes(kBuiltInHubKeyLabel), counter});
  digest[31] &= 0x7F;
  EXPECT_EQ(built_in_hub_public_key(), crypto::PublicKey(digest));
  EXPECT_EQ(kBuiltInHubPublicKey.size(), 44u);
  EXPECT_EQ(kDefaultHubEndpoint.size(), 20u);
}

struct ConnectRow {
  std::string name;
  Json reply;
  std::optional<RelayError> error;
};

Json good_connect() {
  return {{"you_online", true}, {"partner_ip", "10.10.3.7"}, {"port", 51820}, {"protocols", {"udp"}}};
}

TEST(ConnectReplyChecks, TheFirstFailingCheckDecides) {
  const RelayError bad{RelayError::BadReply{}};
  const std::vector<ConnectRow> rows = {
      {"good", good_connect(), std::nullopt},
      {"without you_online and protocols", with(with(good_connect(), "you_online", kMissing), "protocols", kMissing),
       std::nullopt},
      {"you_online of another kind", with(good_connect(), "you_online", "no"), std::nullopt},
      {"UDP in capitals and tcp", with(good_connect(), "protocols", {"tcp", "UDP"}), std::nullopt},
      {"protocols not an array", with(good_connect(), "protocols", "tcp"), std::nullopt},
      {"you_online false", with(good_connect(), "you_online", false), RelayError{RelayError::NotConnected{}}},
      {"you_online false before a bad address", with(with(good_connect(), "you_online", false), "partner_ip", 5),
       RelayError{RelayError::NotConnected{}}},
      {"no partner ip", with(good_connect(), "partner_ip", kMissing), bad},
      {"partner ip as a number", with(good_connect(), "partner_ip", 1), bad},
      {"port 0", with(good_connect(), "port", 0), bad},
      {"port 65536", with(good_connect(), "port", 65536), bad},
      {"port negative", with(good_connect(), "port", -1), bad},
      {"port a fraction", with(good_connect(), "port", 51820.5), bad},
      {"port a text", with(good_connect(), "port", "51820"), bad},
      {"only udp4", with(good_connect(), "protocols", {"udp4"}), RelayError{RelayError::UdpNotAllowed{}}},
      {"empty protocols", with(good_connect(), "protocols", Json::array()), RelayError{RelayError::UdpNotAllowed{}}},
      {"partner outside the relay network", with(good_connect(), "partner_ip", "10.11.0.5"), bad},
      {"this PC's own address", with(good_connect(), "partner_ip", "10.10.0.2"), bad},
  };
  for (const ConnectRow& row : rows) {
    SCOPED_TRACE(row.name);
    auto checked = check_connect_reply(row.reply, ip("10.10.0.2"));
    if (row.error) {
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error(), *row.error);
    } else {
      ASSERT_TRUE(checked);
      EXPECT_EQ(checked->address, ip("10.10.3.7"));
      EXPECT_EQ(checked->port, 51820);
    }
  }
}

TEST(RelayRequest, OutcomesByAnswer) {
  struct Row {
    std::string name;
    ScriptedRelay::Answer answer;
    bool success;
    std::optional<RelayError> error;
  };
  const std::vector<Row> rows = {
      {"json", json_reply(200, R"({"ok":true})"), true, std::nullopt},
      {"201 with json", json_reply(201, "[]"), true, std::nullopt},
      {"204 with a body that is not read", json_reply(204, "not json"), true, std::nullopt},
      {"not json", json_reply(200, "<html>"), false, RelayError{RelayError::BadReply{}}},
      {"empty body", json_reply(200, ""), false, RelayError{RelayError::BadReply{}}},
      {"over the limit", HttpReply{200, "{", true}, false, RelayError{RelayError::BadReply{}}},
      {"redirect", json_reply(302, ""), false, RelayError{RelayError::BadReply{}}},
      {"error status", json_reply(418, "{}"), false, RelayError{RelayError::Http{418}}},
      {"no answer", std::unexpected(std::string("Couldn't connect to server")), false,
       RelayError{RelayError::Transport{"Couldn't connect to server"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScriptedRelay relay;
    relay.script("GET /health", row.answer);
    auto outcome = relay_request(make_http_client("https://relay.test//", relay.transport()), "GET", "/health");
    EXPECT_EQ(outcome.has_value(), row.success);
    if (row.error) {
      EXPECT_EQ(outcome.error(), *row.error);
    }
    ASSERT_EQ(relay.requests().size(), 1u);
    EXPECT_EQ(relay.requests()[0].url, "https://relay.test/health");
    EXPECT_FALSE(relay.requests()[0].bearer_token);
  }
}

TEST(RelayRequest, DeeplyNestedRepliesAreReadWithoutHarm) {
  ScriptedRelay relay;
  relay.script("GET /health",
               json_reply(200, std::string(kMaxReplyBytes / 2, '[') + std::string(kMaxReplyBytes / 2, ']')));
  auto outcome = relay_request(make_http_client("https://relay.test", relay.transport()), "GET", "/health");
  ASSERT_TRUE(outcome);
  EXPECT_TRUE((*outcome)->is_array());
}

TEST(ControlCharacters, C0DelAndC1) {
  EXPECT_FALSE(has_control_character("dev-1 ünïcode"));
  EXPECT_TRUE(has_control_character(std::string("a\0b", 3)));
  EXPECT_TRUE(has_control_character("a\tb"));
  EXPECT_TRUE(has_control_character("a\x7f"));
  EXPECT_TRUE(has_control_character("a\u009f"));
  EXPECT_FALSE(has_control_character("a\u00a0"));
}

}  // namespace
}  // namespace tavro::relay
