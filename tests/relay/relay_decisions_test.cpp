#include <gtest/gtest.h>

#include "relay/relay_decisions.h"
#include "relay/relay_identity.h"
#include "wg/ipv4_net.h"

namespace tavro::relay {
namespace {

using namespace std::chrono_literals;

wg::WireGuardConfig config_with(std::optional<std::string> device_id) {
  wg::WireGuardConfig config;
  config.device_id = std::move(device_id);
  return config;
}

TEST(StartDecision, ByTheFilesFound) {
  const RelayIdentity identity{"dev-1", "tok", 1};
  struct Row {
    std::string name;
    std::optional<wg::WireGuardConfig> config;
    std::optional<RelayIdentity> identity;
    StartAction action;
  };
  const std::vector<Row> rows = {
      {"nothing", std::nullopt, std::nullopt, StartAction::Enroll},
      {"an import alone", config_with(std::nullopt), std::nullopt, StartAction::StartImported},
      {"an import and an identity", config_with(std::nullopt), identity, StartAction::Enroll},
      {"the same device", config_with("dev-1"), identity, StartAction::Resume},
      {"another device", config_with("dev-2"), identity, StartAction::Enroll},
      {"device ids differing in case", config_with("DEV-1"), identity, StartAction::Enroll},
      {"an enrolled config without identity", config_with("dev-1"), std::nullopt, StartAction::Enroll},
      {"an identity alone", std::nullopt, identity, StartAction::Enroll},
      {"empty device ids", config_with(""), RelayIdentity{"", "tok", 1}, StartAction::Resume},
  };
  for (const Row& row : rows) EXPECT_EQ(decide_start(row.config, row.identity), row.action) << row.name;
}

TEST(EnrollBackoff, DoublesToThirtySeconds) {
  std::vector<std::chrono::seconds> delays;
  std::uint32_t count = 0;
  for (int i = 0; i < 8; ++i) {
    auto failure = enroll_failure({RelayError::Transport{"refused"}}, count);
    auto& retry = std::get<EnrollFailure::Retry>(failure.outcome);
    delays.push_back(retry.delay);
    count = retry.failure_count;
  }
  EXPECT_EQ(delays, (std::vector<std::chrono::seconds>{1s, 2s, 4s, 8s, 16s, 30s, 30s, 30s}));
  EXPECT_EQ(count, 8u);
  EXPECT_EQ(enroll_backoff(1'000'000), 30s);
}

TEST(EnrollFailureOutcome, FinalOrRetryByError) {
  struct Row {
    RelayError error;
    std::uint32_t count;
    std::optional<std::string> final_text;
    std::chrono::seconds delay;
    std::uint32_t count_after;
    std::string retry_text;
  };
  const std::vector<Row> rows = {
      {{RelayError::Http{400}}, 3, "The relay rejected the request. This is a TAVRO bug.", 0s, 0, ""},
      {{RelayError::Http{401}}, 0, "The relay doesn't know this PC any more. TAVRO is joining again.", 0s, 0, ""},
      {{RelayError::Http{413}}, 0, "The relay rejected the request. This is a TAVRO bug.", 0s, 0, ""},
      {{RelayError::Http{507}}, 0, "The relay is full. Contact the relay's operator.", 0s, 0, ""},
      {{RelayError::Http{429}},
       4,
       std::nullopt,
       60s,
       4,
       "Too many requests to the relay. Wait a minute. Trying again in 60 s."},
      {{RelayError::Http{500}},
       2,
       std::nullopt,
       4s,
       3,
       "The relay server had a problem (error 500). Trying again in 4 s."},
      {{RelayError::BadReply{}},
       0,
       std::nullopt,
       1s,
       1,
       "The relay server sent an answer TAVRO can't read. Trying again in 1 s."},
      {{RelayError::Transport{"Timeout was reached"}},
       5,
       std::nullopt,
       30s,
       6,
       "Can't reach the relay server (Timeout was reached). Trying again in 30 s."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(relay_error_message(row.error));
    EnrollFailure failure = enroll_failure(row.error, row.count);
    if (row.final_text) {
      ASSERT_TRUE(std::holds_alternative<EnrollFailure::Final>(failure.outcome));
      EXPECT_EQ(std::get<EnrollFailure::Final>(failure.outcome).text, *row.final_text);
    } else {
      ASSERT_TRUE(std::holds_alternative<EnrollFailure::Retry>(failure.outcome));
      const auto& retry = std::get<EnrollFailure::Retry>(failure.outcome);
      EXPECT_EQ(retry.delay, row.delay);
      EXPECT_EQ(retry.failure_count, row.count_after);
      EXPECT_EQ(retry.text, row.retry_text);
    }
  }
}

TEST(TunnelCheck, OnlineUnderOneHundredEightySeconds) {
  const auto now = std::chrono::steady_clock::time_point() + 1000h;
  EXPECT_EQ(tunnel_check_state(std::nullopt, now), RelayState{RelayState::Connecting{}});
  EXPECT_EQ(tunnel_check_state(now, now), RelayState{RelayState::Online{}});
  EXPECT_EQ(tunnel_check_state(now - 179s, now), RelayState{RelayState::Online{}});
  EXPECT_EQ(tunnel_check_state(now - 180s, now), RelayState{RelayState::Connecting{}});
  for (const RelayState& state : {RelayState{RelayState::NotJoined{}}, RelayState{RelayState::Joining{}},
                                  RelayState{RelayState::Retrying{"x"}}, RelayState{RelayState::Failed{"x"}}}) {
    EXPECT_FALSE(tunnel_check_applies(state));
  }
  EXPECT_TRUE(tunnel_check_applies({RelayState::Connecting{}}));
  EXPECT_TRUE(tunnel_check_applies({RelayState::Online{}}));
}

TEST(HubLanShortcut, OnlyInTheHubNetworkForTheDefaultHub) {
  auto ip = [](std::string_view text) { return wg::parse_ipv4_address(text); };
  EXPECT_TRUE(use_hub_lan_shortcut(ip("172.31.224.77"), "198.51.100.240:51824"));
  EXPECT_TRUE(use_hub_lan_shortcut(ip("172.31.224.77"), "  198.51.100.240:51824\t"));
  EXPECT_FALSE(use_hub_lan_shortcut(ip("172.31.225.77"), "198.51.100.240:51824"));
  EXPECT_FALSE(use_hub_lan_shortcut(std::nullopt, "198.51.100.240:51824"));
  EXPECT_FALSE(use_hub_lan_shortcut(ip("172.31.224.77"), "198.51.100.240:51825"));
  EXPECT_FALSE(use_hub_lan_shortcut(ip("172.31.224.77"), "hub.example:51824"));
}

TEST(NoticeTexts, TheirWordsAroundWhatTheyCarry) {
  EXPECT_EQ(import_failure_notice("The file has no PublicKey under [Peer]"),
            "Can't import: The file has no PublicKey under [Peer]");
  EXPECT_EQ(outside_network_text(*wg::parse_ipv4_address("10.11.0.5")),
            "The relay gave this PC the address 10.11.0.5, which is outside 10.10.0.0/16.");
  EXPECT_EQ(not_removed_text({RelayError::Http{500}}), "Not removed: The relay server had a problem (error 500).");
}

TEST(DeviceFile, KeyValueLines) {
  struct Row {
    std::string name;
    std::string text;
    std::optional<RelayIdentity> identity;
  };
  const std::vector<Row> rows = {
      {"as written", device_file_text({"dev-1", "tok-1", 12345678}), RelayIdentity{"dev-1", "tok-1", 12345678}},
      {"grouped digits", "device_id=d\npartner_id=012 345 678\ntoken=t\n", RelayIdentity{"d", "t", 12345678}},
      {"eight digits", "device_id=d\npartner_id=12345678\ntoken=t\n", std::nullopt},
      {"empty token", "device_id=d\npartner_id=012345678\ntoken=\n", std::nullopt},
      {"empty device id", "device_id=\npartner_id=012345678\ntoken=t\n", RelayIdentity{"", "t", 12345678}},
      {"blank before =", "device_id =d\npartner_id=012345678\ntoken=t\n", std::nullopt},
      {"blanks around a value", "device_id=  d \npartner_id=012345678\ntoken=t\n", RelayIdentity{"d", "t", 12345678}},
      {"carriage returns", "device_id=d\r\npartner_id=012345678\r\ntoken=t\r\n", RelayIdentity{"d", "t", 12345678}},
      {"first line counts", "device_id=a\ndevice_id=b\npartner_id=012345678\ntoken=t",
       RelayIdentity{"a", "t", 12345678}},
      {"a key inside a line", " device_id=d\npartner_id=012345678\ntoken=t\n", std::nullopt},
      {"keys compared with case", "Device_id=d\npartner_id=012345678\ntoken=t\n", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(parse_device_file(row.text), row.identity) << row.name;
  EXPECT_EQ(device_file_text({"dev-1", "tok-1", 12345678}), "device_id=dev-1\npartner_id=012345678\ntoken=tok-1\n");
}

}  // namespace
}  // namespace tavro::relay
