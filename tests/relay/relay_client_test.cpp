#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "crypto/base64.h"
#include "relay/constants.h"
#include "relay/fake_relay.h"
#include "relay/relay_decisions.h"
#include "wg/ipv4_net.h"

namespace tavro::relay {
namespace {

using namespace std::chrono_literals;
using test::enroll_body;
using test::FakeRelayClient;
using test::json_reply;
using test::ScriptedRelay;

using test::ip;

std::string public_key_sent(const HttpRequest& request) {
  return Json::parse(*request.json_body)["public_key"].get<std::string>();
}

// A client whose enrollment succeeded at start.
struct Joined : FakeRelayClient {
  Joined() {
    relay.script("POST /enroll", json_reply(200, enroll_body("dev-1")));
    EXPECT_TRUE(relay_startup(state()));
  }
};

TEST(RelayStart, WithoutADataFolderOrWithTheLockTakenItFails) {
  const RelayState taken{RelayState::Failed{std::string(kLockTakenText)}};
  FakeRelayClient first;
  ASSERT_TRUE(relay_startup(first.state()));
  FakeRelayClient second;
  second.state().files.folder = first.folder;
  EXPECT_FALSE(relay_startup(second.state()));
  EXPECT_EQ(second.relay_state(), taken);
  EXPECT_EQ(second.relay.requests().size(), 0u);
  EXPECT_EQ(second.handle().link.connect(12345678).error(), kNotJoinedText);

  FakeRelayClient nowhere;
  nowhere.state().files.folder.reset();
  EXPECT_FALSE(relay_startup(nowhere.state()));
  EXPECT_EQ(nowhere.relay_state(), taken);
}

TEST(RelayStart, TakesAwayWhatWritesCutShortLeftWhileItHoldsTheLockAndResetToo) {
  FakeRelayClient first;
  std::filesystem::create_directories(first.folder);
  // Writes that a crash cut short leave sealed keys beside the state files.
  const std::filesystem::path left[] = {first.folder / "relay-v2.dat.tmp-00000000000000aa",
                                        first.folder / "relay-device.dat.tmp-00000000000000bb"};
  auto plant = [&] {
    for (const auto& path : left) testing::write_text(path, "sealed key");
  };
  testing::write_text(first.folder / "relay-v2.dat.tmp-mine", "another naming");
  testing::write_text(first.home / "elsewhere", "someone else's");
  std::filesystem::create_symlink(first.home / "elsewhere", first.folder / "relay-v2.dat.tmp-00000000000000cc");
  plant();
  ASSERT_TRUE(relay_startup(first.state()));
  for (const auto& path : left) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  EXPECT_TRUE(std::filesystem::exists(first.folder / "relay-v2.dat.tmp-mine"));
  EXPECT_TRUE(std::filesystem::is_symlink(first.folder / "relay-v2.dat.tmp-00000000000000cc"));
  EXPECT_EQ(testing::read_text(first.home / "elsewhere"), "someone else's");

  // A second client of the user's, kept out by the lock, might delete a write under way.
  plant();
  FakeRelayClient second;
  second.state().files.folder = first.folder;
  EXPECT_FALSE(relay_startup(second.state()));
  for (const auto& path : left) EXPECT_TRUE(std::filesystem::exists(path)) << path;

  first.command({RelayCommand::Reset{}});
  EXPECT_EQ(first.status().notice, kLeftText);
  for (const auto& path : left) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  EXPECT_TRUE(std::filesystem::exists(first.folder / "relay-v2.dat.tmp-mine"));
}

TEST(RelayStart, EnrollsWithoutFilesSavesBothAndConnects) {
  FakeRelayClient client;
  client.relay.script("POST /enroll", json_reply(200, enroll_body("dev-1", "10.10.0.2", "012345678", "tok-1")));
  std::filesystem::create_directories(client.folder);
  testing::write_text(client.folder / "relay.dat", "old");
  testing::write_text(client.folder / "relay-token.dat", "old");
  ASSERT_TRUE(relay_startup(client.state()));

  auto requests = client.relay.requests("POST /enroll");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].url, "https://relay.test/enroll");
  EXPECT_FALSE(requests[0].bearer_token);
  EXPECT_EQ(public_key_sent(requests[0]).size(), 44u);
  EXPECT_FALSE(client.exists("relay.dat"));
  EXPECT_FALSE(client.exists("relay-token.dat"));

  RelayStatus status = client.status();
  EXPECT_EQ(status.state, RelayState{RelayState::Connecting{}});
  EXPECT_EQ(status.partner_id, 12345678u);
  EXPECT_EQ(status.address, ip("10.10.0.2"));
  EXPECT_EQ(status.endpoint, "192.168.1.1:51824");
  EXPECT_EQ(status.public_key, public_key_sent(requests[0]));
  EXPECT_FALSE(status.imported);
  EXPECT_TRUE(status.tunnel_stats);
  EXPECT_EQ(client.handle().link.partner_id_slot->snapshot(), 12345678u);
  EXPECT_EQ(client.read_file(kDeviceFileName), "device_id=dev-1\npartner_id=012345678\ntoken=tok-1\n");
  auto saved = wg::parse_tunnel_config(*client.read_file(kConfigFileName));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->device_id, "dev-1");
  EXPECT_EQ(saved->allowed_ips, (std::vector<wg::Ipv4Net>{*wg::parse_ipv4_net("10.10.0.0/16")}));
  EXPECT_EQ(saved->persistent_keepalive, 25);
  EXPECT_FALSE(saved->preshared_key);
  EXPECT_EQ(wg::key_to_base64(wg::tunnel_config_public_key(*saved).array()), public_key_sent(requests[0]));
}

TEST(RelayStart, ResumesTheSameDeviceAndAsksWhetherTheRelayStillKnowsIt) {
  Joined earlier;
  std::string config = *earlier.read_file(kConfigFileName);
  std::string device = *earlier.read_file(kDeviceFileName);
  for (auto [status, rejoins] : std::vector<std::pair<std::uint16_t, bool>>{{200, false}, {500, false}, {401, true}}) {
    SCOPED_TRACE(status);
    FakeRelayClient client;
    client.write_file(kConfigFileName, config);
    client.write_file(kDeviceFileName, device);
    client.relay.script("GET /me", json_reply(status, "{}"));
    client.relay.script("POST /enroll", json_reply(200, enroll_body("dev-2", "10.10.0.3", "000000042", "tok-2")));
    ASSERT_TRUE(relay_startup(client.state()));
    auto me = client.relay.requests("GET /me");
    ASSERT_EQ(me.size(), 1u);
    EXPECT_EQ(me[0].bearer_token, "tok-1");
    EXPECT_EQ(client.relay.requests("POST /enroll").size(), rejoins ? 1u : 0u);
    RelayStatus now = client.status();
    if (rejoins) {
      EXPECT_EQ(now.notice, kRejoinedText);
      EXPECT_EQ(now.partner_id, 42u);
      EXPECT_NE(public_key_sent(client.relay.requests("POST /enroll")[0]), *earlier.status().public_key);
      EXPECT_EQ(client.read_file(kDeviceFileName), "device_id=dev-2\npartner_id=000000042\ntoken=tok-2\n");
    } else {
      EXPECT_FALSE(now.notice);
      EXPECT_EQ(now.partner_id, 12345678u);
      EXPECT_EQ(now.public_key, earlier.status().public_key);
    }
  }
}

TEST(RelayStart, AnotherDeviceIdOrAnImportWithAnIdentityEnrollsAgain) {
  Joined earlier;
  std::string device = *earlier.read_file(kDeviceFileName);
  auto config = wg::parse_tunnel_config(*earlier.read_file(kConfigFileName));
  for (std::optional<std::string> device_id : {std::optional<std::string>("dev-9"), std::optional<std::string>()}) {
    FakeRelayClient client;
    config->device_id = device_id;
    client.write_file(kConfigFileName, wg::write_tunnel_config(*config));
    client.write_file(kDeviceFileName, device);
    client.relay.script("POST /enroll", json_reply(200, enroll_body("dev-2", "10.10.0.3", "000000042", "tok-2")));
    ASSERT_TRUE(relay_startup(client.state()));
    EXPECT_EQ(client.relay.requests("GET /me").size(), 0u);
    EXPECT_EQ(client.status().partner_id, 42u);
    EXPECT_EQ(wg::parse_tunnel_config(*client.read_file(kConfigFileName))->device_id, "dev-2");
  }
}

TEST(RelayStart, AnImportedConfigurationRunsWithoutRequests) {
  FakeRelayClient client;
  wg::WireGuardConfig imported = wg::test::pc_config();
  client.write_file(kConfigFileName, wg::write_tunnel_config(imported));
  ASSERT_TRUE(relay_startup(client.state()));
  EXPECT_EQ(client.relay.requests().size(), 0u);
  RelayStatus status = client.status();
  EXPECT_EQ(status.state, RelayState{RelayState::Connecting{}});
  EXPECT_TRUE(status.imported);
  EXPECT_FALSE(status.partner_id);
  EXPECT_EQ(client.handle().link.connect(1).error(), kNotJoinedText);
}

TEST(Enrollment, ThreeKeyConflictsFailAndTheNextTryHasYetAnotherKey) {
  FakeRelayClient client;
  client.relay.always("POST /enroll", json_reply(409, "{}"));
  ASSERT_TRUE(relay_startup(client.state()));
  auto requests = client.relay.requests("POST /enroll");
  ASSERT_EQ(requests.size(), 3u);
  std::set<std::string> keys;
  for (const HttpRequest& request : requests) keys.insert(public_key_sent(request));
  EXPECT_EQ(keys.size(), 3u);
  EXPECT_EQ(client.relay_state(), RelayState{RelayState::Failed{std::string(kKeyConflictText)}});
  EXPECT_FALSE(client.state().retry_deadline);
  client.command({RelayCommand::Join{}});
  EXPECT_FALSE(keys.contains(public_key_sent(client.relay.requests("POST /enroll")[3])));
}

TEST(Enrollment, AnUnreachableServiceIsTriedAgainWithTheSameKeyAndGrowingPauses) {
  FakeRelayClient client;
  client.relay.always("POST /enroll", std::unexpected(std::string("Couldn't connect to server")));
  ASSERT_TRUE(relay_startup(client.state()));
  std::vector<std::string> texts;
  for (int attempt = 0; attempt < 7; ++attempt) {
    RelayState state = client.relay_state();
    ASSERT_TRUE(state.is<RelayState::Retrying>());
    texts.push_back(std::get<RelayState::Retrying>(state.state).text);
    auto deadline = *client.state().retry_deadline;
    client.clock.advance(deadline - client.clock.now() - 1ms);
    relay_tick(client.state());
    ASSERT_EQ(client.relay.requests().size(), static_cast<std::size_t>(attempt + 1)) << "tried before the deadline";
    client.clock.advance(1ms);
    relay_tick(client.state());
  }
  std::vector<std::string> expected;
  for (int delay : {1, 2, 4, 8, 16, 30, 30}) {
    expected.push_back("Can't reach the relay server (Couldn't connect to server). Trying again in " +
                       std::to_string(delay) + " s.");
  }
  EXPECT_EQ(texts, expected);
  std::set<std::string> keys;
  for (const HttpRequest& request : client.relay.requests()) keys.insert(public_key_sent(request));
  EXPECT_EQ(keys.size(), 1u);
}

TEST(Enrollment, TooManyRequestsWaitsAMinuteAndKeepsTheCount) {
  FakeRelayClient client;
  client.relay.script("POST /enroll", std::unexpected(std::string("x")), 2);
  client.relay.script("POST /enroll", json_reply(429, "{}"));
  ASSERT_TRUE(relay_startup(client.state()));
  for (int i = 0; i < 2; ++i) {
    client.clock.advance(*client.state().retry_deadline - client.clock.now());
    relay_tick(client.state());
  }
  EXPECT_EQ(client.relay_state(),
            RelayState{RelayState::Retrying{"Too many requests to the relay. Wait a minute. Trying again in 60 s."}});
  EXPECT_EQ(client.state().failure_count, 2u);
  EXPECT_EQ(*client.state().retry_deadline - client.clock.now(), 60s);
}

TEST(Enrollment, FailuresThatRetryingCannotMend) {
  struct Row {
    std::string name;
    HttpReply reply;
    std::string text;
  };
  const std::vector<Row> rows = {
      {"400", json_reply(400, "{}"), "The relay rejected the request. This is a TAVRO bug."},
      {"507", json_reply(507, "{}"), "The relay is full. Contact the relay's operator."},
      {"the hub's address", json_reply(200, enroll_body("d", "10.10.0.1")),
       "The relay gave this PC the address 10.10.0.1, which is outside 10.10.0.0/16."},
      {"outside the network", json_reply(200, enroll_body("d", "10.11.0.5")),
       "The relay gave this PC the address 10.11.0.5, which is outside 10.10.0.0/16."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeRelayClient client;
    client.relay.script("POST /enroll", row.reply);
    ASSERT_TRUE(relay_startup(client.state()));
    EXPECT_EQ(client.relay_state(), RelayState{RelayState::Failed{row.text}});
    EXPECT_FALSE(client.state().retry_deadline);
    EXPECT_FALSE(client.status().partner_id);
    EXPECT_FALSE(client.exists(kDeviceFileName));
  }
}

TEST(Enrollment, BadRepliesAreTriedAgain) {
  for (std::string body : {std::string(R"({"device_id":"d"})"), std::string("{}")}) {
    FakeRelayClient client;
    client.relay.script("POST /enroll", json_reply(200, body));
    ASSERT_TRUE(relay_startup(client.state()));
    EXPECT_EQ(
        client.relay_state(),
        RelayState{RelayState::Retrying{"The relay server sent an answer TAVRO can't read. Trying again in 1 s."}});
  }
  FakeRelayClient empty;
  empty.relay.script("POST /enroll", json_reply(204, ""));
  ASSERT_TRUE(relay_startup(empty.state()));
  EXPECT_TRUE(empty.relay_state().is<RelayState::Retrying>());
}

TEST(Enrollment, AFailedSaveKeepsTheJoinedTunnelForThisRun) {
  FakeRelayClient client;
  std::filesystem::create_directories(client.folder / kDeviceFileName);  // a folder cannot be renamed over
  client.relay.script("POST /enroll", json_reply(200, enroll_body("dev-1")));
  ASSERT_TRUE(relay_startup(client.state()));
  RelayStatus status = client.status();
  EXPECT_EQ(status.notice, kNotSavedText);
  EXPECT_EQ(status.partner_id, 12345678u);
  EXPECT_EQ(status.state, RelayState{RelayState::Connecting{}});
  EXPECT_FALSE(client.exists(kConfigFileName));
}

TEST(TunnelCheck, FollowsTheLastHandshakeOnlyWhileConnectingOrOnline) {
  Joined client;
  relay_tick(client.state());
  EXPECT_EQ(client.relay_state(), RelayState{RelayState::Connecting{}});
  client.set_last_handshake(client.clock.now());
  relay_tick(client.state());
  EXPECT_EQ(client.relay_state(), RelayState{RelayState::Online{}});
  client.clock.advance(180s);
  relay_tick(client.state());
  EXPECT_EQ(client.relay_state(), RelayState{RelayState::Connecting{}});
  // Join restarts the tunnel: Online goes to Connecting at once.
  client.set_last_handshake(client.clock.now());
  relay_tick(client.state());
  client.command({RelayCommand::Join{}});
  EXPECT_EQ(client.relay_state(), RelayState{RelayState::Connecting{}});
  EXPECT_EQ(client.started.size(), 2u);
  set_relay_state(client.state(), {RelayState::Retrying{"x"}});
  client.set_last_handshake(client.clock.now());
  relay_tick(client.state());
  EXPECT_EQ(client.relay_state(), RelayState{RelayState::Retrying{"x"}});
}

TEST(Tunnel, TheHubsLocalEndpointGoesFirstInItsNetwork) {
  FakeRelayClient client;
  client.local_address = ip("172.31.224.77");
  wg::WireGuardConfig config = wg::test::pc_config();
  config.endpoint = std::string(kDefaultHubEndpoint);
  start_tunnel(client.state(), config);
  ASSERT_EQ(client.started_candidates.back().size(), 1u);
  EXPECT_EQ(client.started_candidates.back()[0], (wg::UdpEndpoint{ip("172.31.224.1"), 51820}));
  client.local_address = ip("10.77.1.2");
  start_tunnel(client.state(), config);
  EXPECT_TRUE(client.started_candidates.back().empty());
}

TEST(Tunnel, AStartFailureIsShownAndTheConfigurationStays) {
  FakeRelayClient client;
  client.engine_failure = "Could not open a UDP port: no";
  start_tunnel(client.state(), wg::test::pc_config());
  RelayStatus status = client.status();
  EXPECT_EQ(status.state, RelayState{RelayState::Failed{"Could not open a UDP port: no"}});
  EXPECT_FALSE(status.tunnel_stats);
  EXPECT_EQ(status.address, wg::test::kPcAddress);
  EXPECT_FALSE(client.engine());
  client.engine_failure.reset();
  client.command({RelayCommand::Join{}});
  EXPECT_EQ(client.relay_state(), RelayState{RelayState::Connecting{}});
  EXPECT_TRUE(client.engine());
}

std::string imported_text() {
  wg::WireGuardConfig config = wg::test::pc_config();
  config.device_id = "from-my-hub";
  return "\n\n" + wg::write_tunnel_config(config) + "\n";
}

TEST(Import, RefusedWhileJoined) {
  Joined client;
  client.command({RelayCommand::Import{imported_text()}});
  EXPECT_EQ(client.status().notice, kResetFirstText);
  EXPECT_EQ(client.started.size(), 1u);
}

// The parser's text follows "Can't import: " as written, but for what may be a pasted secret key:
// the value of a PrivateKey or PresharedKey line, and a run as long as a key in a line without "=".
TEST(Import, NoticesQuoteTheLineAndCutOnlySecretKeys) {
  const wg::WireGuardConfig pc = wg::test::pc_config();
  const std::string key = wg::key_to_base64(pc.private_key.array());
  const std::string unpadded = key.substr(0, 43);
  const std::string cut = key.substr(0, 4) + "…";
  const std::string hub_key = wg::key_to_base64(pc.peer_public_key.array());
  const std::string long_run = crypto::base64_encode(crypto::Bytes(33, 0xA7));  // 44 characters, no "="
  const std::string interface = "[Interface]\nAddress = 10.10.9.9/32\nPrivateKey = " + key + "\n";
  struct Row {
    std::string name;
    std::string pasted;
    std::string notice;
  };
  const std::vector<Row> rows = {
      {"a line without \"=\"", "[Interface]\nAddress 10.10.9.9/32\n", "Can't read the line \"Address 10.10.9.9/32\""},
      {"a key without its padding", "[Interface]\n" + unpadded + "\n", "Can't read the line \"" + cut + "\""},
      {"a key without padding beside its name", "[Interface]\nPrivateKey " + unpadded + " (mine)\n",
       "Can't read the line \"PrivateKey " + cut + " (mine)\""},
      {"a 44-character key-like value", "[Peer]\nPresharedKey: " + long_run + "\n",
       "Can't read the line \"PresharedKey: " + long_run.substr(0, 4) + "…\""},
      {"a private key with a slip", "[Interface]\nPrivateKey = " + key + "x\n",
       "\"" + cut + "\" is not a WireGuard key"},
      {"a pre-shared key with a slip", interface + "[Peer]\nPresharedKey = " + key + "!\n",
       "\"" + cut + "\" is not a WireGuard key"},
      {"the hub's public key with a slip", interface + "[Peer]\nPublicKey = " + hub_key + "!\n",
       "\"" + hub_key + "!\" is not a WireGuard key"},
  };
  FakeRelayClient client;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    client.command({RelayCommand::Import{row.pasted}});
    EXPECT_EQ(client.status().notice, "Can't import: " + row.notice);
  }
  EXPECT_TRUE(client.started.empty());
}

TEST(Import, RunsSavesWithoutDeviceIdDropsAStaleEnrollmentAndStopsRetrying) {
  FakeRelayClient client;
  client.write_file(kDeviceFileName, "device_id=old\npartner_id=012345678\ntoken=t\n");
  client.relay.always("POST /enroll", std::unexpected(std::string("refused")));
  ASSERT_TRUE(relay_startup(client.state()));
  ASSERT_TRUE(client.state().retry_deadline);
  client.command({RelayCommand::Import{imported_text()}});
  RelayStatus status = client.status();
  EXPECT_EQ(status.notice, kImportedText);
  EXPECT_EQ(status.state, RelayState{RelayState::Connecting{}});
  EXPECT_TRUE(status.imported);
  EXPECT_FALSE(client.started.back().device_id);
  EXPECT_FALSE(wg::parse_tunnel_config(*client.read_file(kConfigFileName))->device_id);
  EXPECT_FALSE(client.exists(kDeviceFileName));
  client.clock.advance(1h);
  relay_tick(client.state());
  EXPECT_EQ(client.relay.requests().size(), 1u);
}

TEST(Reset, LeavesTheRelayWhenItConfirmsOrNoLongerKnowsThisPc) {
  for (std::uint16_t status : {204, 200, 401, 404}) {
    SCOPED_TRACE(status);
    Joined client;
    client.relay.script("DELETE /me", json_reply(status, status == 200 ? "{}" : ""));
    auto engine = client.engine();
    client.command({RelayCommand::Reset{}});
    auto deleted = client.relay.requests("DELETE /me");
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].bearer_token, "tok-1");
    RelayStatus now = client.status();
    EXPECT_EQ(now.state, RelayState{RelayState::NotJoined{}});
    EXPECT_EQ(now.notice, kLeftText);
    EXPECT_FALSE(now.partner_id);
    EXPECT_FALSE(now.address);
    EXPECT_FALSE(now.public_key);
    EXPECT_FALSE(now.tunnel_stats);
    EXPECT_FALSE(client.exists(kConfigFileName));
    EXPECT_FALSE(client.exists(kDeviceFileName));
    EXPECT_FALSE(client.engine());
    EXPECT_TRUE(engine->stop.load());
    EXPECT_FALSE(client.handle().link.partner_id_slot->snapshot());
    EXPECT_EQ(client.handle().link.connect(1).error(), kNotJoinedText);
  }
}

TEST(Reset, AFailedDeleteKeepsEverything) {
  Joined client;
  client.relay.script("DELETE /me", json_reply(503, "{}"));
  client.command({RelayCommand::Reset{}});
  RelayStatus now = client.status();
  EXPECT_EQ(now.notice, "Not removed: The relay server had a problem (error 503).");
  EXPECT_EQ(now.partner_id, 12345678u);
  EXPECT_TRUE(client.exists(kDeviceFileName));
  EXPECT_TRUE(client.engine());
}

TEST(Reset, AnImportAloneIsDeletedWithoutARequest) {
  FakeRelayClient client;
  client.command({RelayCommand::Import{imported_text()}});
  client.command({RelayCommand::Reset{}});
  EXPECT_EQ(client.relay.requests().size(), 0u);
  EXPECT_EQ(client.status().notice, kLeftText);
  EXPECT_FALSE(client.exists(kConfigFileName));
  EXPECT_FALSE(client.status().imported);
}

TEST(Join, ClearsTheNoticeWithoutAWakeUpAndEnrollsWithoutConfiguration) {
  FakeRelayClient client;
  client.relay.always("POST /enroll", json_reply(400, "{}"));
  ASSERT_TRUE(relay_startup(client.state()));
  set_notice(client.state(), "old news");
  client.state().failure_count = 4;
  int repaints = client.repaints;
  client.state().status->with([](RelayStatus& status) { status.state = {RelayState::Joining{}}; });
  client.relay.always("POST /enroll", json_reply(200, enroll_body("dev-1")));
  client.command({RelayCommand::Join{}});
  EXPECT_FALSE(client.status().notice);
  EXPECT_EQ(client.state().failure_count, 0u);
  EXPECT_EQ(client.status().partner_id, 12345678u);
  EXPECT_GT(client.repaints, repaints);
  // The key that the 400 left pending is the one enrolled.
  auto sent = client.relay.requests("POST /enroll");
  EXPECT_EQ(public_key_sent(sent[0]), public_key_sent(sent[1]));
}

TEST(CheckServer, TheHealthAnswerBecomesTheNotice) {
  struct Row {
    ScriptedRelay::Answer answer;
    std::string notice;
  };
  const std::vector<Row> rows = {
      {json_reply(200, R"({"ok":true})"), "The relay server is online."},
      {json_reply(200, R"({"ok":"true"})"), "The relay server sent an answer TAVRO can't read."},
      {json_reply(200, R"({})"), "The relay server sent an answer TAVRO can't read."},
      {json_reply(204, ""), "The relay server sent an answer TAVRO can't read."},
      {json_reply(503, "{}"), "The relay server had a problem (error 503)."},
      {std::unexpected(std::string("Timeout was reached")), "Can't reach the relay server (Timeout was reached)."},
  };
  for (const Row& row : rows) {
    FakeRelayClient client;
    client.relay.script("GET /health", row.answer);
    client.command({RelayCommand::CheckServer{}});
    EXPECT_EQ(client.status().notice, row.notice);
    EXPECT_FALSE(client.relay.requests("GET /health")[0].bearer_token);
  }
}

TEST(Rejoin, OnlyForTheTokenItWasRaisedFor) {
  Joined client;
  client.relay.always("POST /enroll", json_reply(200, enroll_body("dev-2", "10.10.0.3", "000000042", "tok-2")));
  client.command({RelayCommand::Rejoin{"tok-old"}});
  EXPECT_EQ(client.status().partner_id, 12345678u);
  client.command({RelayCommand::Rejoin{"tok-1"}});
  EXPECT_EQ(client.status().partner_id, 42u);
  EXPECT_EQ(client.status().notice, kRejoinedText);
  FakeRelayClient alone;
  alone.command({RelayCommand::Rejoin{"tok-1"}});
  EXPECT_EQ(alone.relay.requests().size(), 0u);
}

TEST(ConnectViaRelay, AnswersAndTexts) {
  Joined client;
  RelayConnectFn connect = client.handle().link.connect;
  client.relay.script("POST /connect", json_reply(200, R"({"partner_ip":"10.10.3.7","port":51821})"));
  auto found = connect(12345);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->address, ip("10.10.3.7"));
  EXPECT_EQ(found->port, 51821);
  auto sent = client.relay.requests("POST /connect");
  EXPECT_EQ(sent[0].bearer_token, "tok-1");
  EXPECT_EQ(*sent[0].json_body, R"({"partner_id":"000012345"})");

  client.relay.script("POST /connect", json_reply(200, R"({"you_online":false})"), 2);
  EXPECT_EQ(connect(1).error(), "This PC's relay tunnel isn't connected yet.");
  EXPECT_EQ(client.sleeps, (std::vector<std::chrono::milliseconds>{3s}));
  EXPECT_EQ(client.relay.requests("POST /connect").size(), 3u);

  client.relay.script("POST /connect", json_reply(400, "{}"));
  EXPECT_EQ(connect(1).error(), kInvalidPartnerText);
  client.relay.script("POST /connect", json_reply(404, "{}"));
  EXPECT_EQ(connect(1).error(), "Partner not found or offline.");
  client.relay.script("POST /connect", json_reply(200, R"({"partner_ip":"10.10.0.2","port":51820})"));
  EXPECT_EQ(connect(1).error(), "The relay server sent an answer TAVRO can't read.");

  client.relay.script("POST /connect", json_reply(401, "{}"));
  EXPECT_EQ(connect(1).error(), "The relay doesn't know this PC any more. TAVRO is joining again.");
  auto next = client.state().commands.try_recv();
  ASSERT_TRUE(std::holds_alternative<RelayCommand>(next));
  const auto* rejoin = std::get_if<RelayCommand::Rejoin>(&std::get<RelayCommand>(next).command);
  ASSERT_NE(rejoin, nullptr);
  EXPECT_EQ(rejoin->token, "tok-1");
}

TEST(RelayThread, EndsWhenTheWindowAndTheSessionHaveLetGo) {
  auto client = std::make_unique<FakeRelayClient>();
  client->relay.script("POST /enroll", json_reply(200, enroll_body("dev-1")));
  std::thread thread([&] { relay_thread_main(client->state()); });
  std::shared_ptr<wg::WireGuardEngine> engine;
  while (!(engine = client->engine())) std::this_thread::sleep_for(1ms);
  { RelayHandle dropped = std::move(client->handle()); }
  thread.join();
  EXPECT_TRUE(engine->stop.load());
  EXPECT_TRUE(std::filesystem::exists(client->folder / kLockFileName));
  EXPECT_FALSE(client->state().lock);
}

}  // namespace
}  // namespace tavro::relay
