#include <gtest/gtest.h>

#include "net/search.h"
#include "net/session_harness.h"
#include "net/wire.h"
#include "wg/support/memory_relay_hub.h"

namespace tavro::net {
namespace {

using namespace std::chrono_literals;
using test::failed;
using test::ManualClock;
using test::MemoryNetwork;
using test::TestPeer;

constexpr std::uint32_t kPartnerId = 123456789;
constexpr const char* kNotJoined = "This PC hasn't joined the internet relay yet.";

TEST(SearchFailureText, ByRelayResultAndTunnel) {
  RelayLookup answered{RelayLookup::Answered{SocketAddress::v4(ipv4_of(10, 10, 0, 7), 51821)}};
  EXPECT_EQ(search_failure_text(answered, false),
            "The partner didn't answer at 10.10.0.7:51821 on the internet relay. Is TAVRO open on their PC, with the "
            "relay connected?");
  EXPECT_EQ(search_failure_text({RelayLookup::Failed{"Gone."}}, true),
            "Partner not found on this network. Internet relay: Gone.");
  for (RelayLookup lookup : {RelayLookup{RelayLookup::NoLookup{}}, RelayLookup{RelayLookup::Pending{}}}) {
    EXPECT_EQ(search_failure_text(lookup, true), "Partner not found. Check the ID, or type their address.");
    EXPECT_EQ(search_failure_text(lookup, false),
              "Partner not found on this network. To reach a PC somewhere else, connect the internet relay "
              "(Settings → Internet relay).");
  }
}

TEST(ProbeCandidates, TwelveWithALocalAddressEightWithout) {
  auto with = probe_candidates(ipv4_of(192, 168, 4, 17));
  ASSERT_EQ(with.size(), 12u);
  EXPECT_EQ(with[0], SocketAddress::v4(ipv4_of(255, 255, 255, 255), 51820));
  EXPECT_EQ(with[3], SocketAddress::v4(ipv4_of(255, 255, 255, 255), 51823));
  EXPECT_EQ(with[4], SocketAddress::v4(ipv4_of(192, 168, 4, 255), 51820));
  EXPECT_EQ(with[11], SocketAddress::v4(ipv4_of(127, 0, 0, 1), 51823));
  auto without = probe_candidates(std::nullopt);
  ASSERT_EQ(without.size(), 8u);
  EXPECT_EQ(without[4], SocketAddress::v4(ipv4_of(127, 0, 0, 1), 51820));
}

// One PC whose relay link holds a real engine, its tunnel up through an in-memory hub that
// keeps what arrives and forwards between the PCs joined to it.
struct TunnelSend {
  std::uint16_t source_port;
  SocketAddress destination;
  Bytes payload;
};

struct FakeRelay {
  FakeRelay(wg::test::MemoryRelayHub& hub, Ipv4 tunnel_address) : hub(hub), address(tunnel_address) {
    auto [sender, receiver] = make_channel<wg::TunnelDatagram>();
    engine = hub.join(tunnel_address, std::move(sender));
    // The tunnel carries datagrams, but counts as down for the search texts until a test says.
    engine->status->with([](wg::WireGuardStatus& status) { status.last_handshake.reset(); });
    link.emplace(relay::RelayLink{std::move(receiver), make_shared_record<std::shared_ptr<wg::WireGuardEngine>>(engine),
                                  [this](std::uint32_t id) { return connect(id); },
                                  make_shared_record<std::optional<std::uint32_t>>()});
  }
  void tunnel_handshake_at(Instant when) {
    engine->status->with([when](wg::WireGuardStatus& status) { status.last_handshake = when; });
  }
  // What the hub received from this PC, as the PC's session code sent it.
  std::vector<TunnelSend> sent() {
    std::vector<TunnelSend> sends;
    for (const auto& udp : hub.sent_by(address)) {
      sends.push_back({udp.from.port, SocketAddress::v4(udp.to.address, udp.to.port), udp.payload});
    }
    return sends;
  }

  wg::test::MemoryRelayHub& hub;
  Ipv4 address;
  std::shared_ptr<wg::WireGuardEngine> engine;
  std::function<std::expected<relay::RelayEndpoint, std::string>(std::uint32_t)> connect = [](std::uint32_t) {
    return std::unexpected(std::string(kNotJoined));
  };
  std::optional<relay::RelayLink> link;
};

struct RelaySearch : ::testing::Test {
  ManualClock clock;
  MemoryNetwork network{clock};
  wg::test::MemoryRelayHub hub{[this] { return clock.now(); }};
  FakeRelay relay{hub, ipv4_of(10, 10, 0, 2)};
  TestPeer a{network, clock, SocketAddress::v4(ipv4_of(10, 1, 0, 1), 51820), "aaaaaa", std::move(relay.link)};
  std::vector<TestPeer*> peers{&a};

  void start_search(std::uint32_t id = kPartnerId) {
    a.command({NetCommand::Connect{id, "pw", std::nullopt}});
    test::step(peers, clock);
    ASSERT_TRUE(a.status().is<SessionStatus::Searching>());
  }
  void answer_lookups() {
    while (!a.relay_lookups.empty()) {
      a.relay_lookups.front()();
      a.relay_lookups.pop_front();
    }
  }
  bool searching_after(std::chrono::milliseconds since_start) {
    test::run_for(peers, clock, since_start - 15ms);  // the step of start_search
    return a.status().is<SessionStatus::Searching>();
  }
};

TEST_F(RelaySearch, FailedLookupStillProbesForSixSeconds) {
  start_search();
  ASSERT_EQ(a.relay_lookups.size(), 1u);
  answer_lookups();
  EXPECT_TRUE(searching_after(5990ms));
  test::run_for(peers, clock, 50ms);
  EXPECT_EQ(a.status(), failed(std::string("Partner not found on this network. Internet relay: ") + kNotJoined));
}

TEST_F(RelaySearch, PendingLookupKeepsTheSearchOpenToSixteenSeconds) {
  start_search();
  EXPECT_TRUE(searching_after(15990ms));
  test::run_for(peers, clock, 50ms);
  EXPECT_EQ(a.status(), failed("Partner not found on this network. To reach a PC somewhere else, connect the "
                               "internet relay (Settings → Internet relay)."));
  answer_lookups();  // too late: nothing changes
  test::step(peers, clock);
  EXPECT_TRUE(a.status().is<SessionStatus::Failed>());
}

TEST_F(RelaySearch, TunnelUpChangesTheTextWithoutAnAnswer) {
  relay.tunnel_handshake_at(clock.now() - 100s);
  start_search();
  test::run_for(peers, clock, 16100ms);
  EXPECT_EQ(a.status(), failed("Partner not found. Check the ID, or type their address."));
}

TEST_F(RelaySearch, AddressAtFiveSecondsExtendsToThirteenAndIsProbedAtOnce) {
  SocketAddress given = SocketAddress::v4(ipv4_of(10, 10, 0, 7), 51821);
  relay.connect = [&](std::uint32_t) { return relay::RelayEndpoint{ipv4_of(10, 10, 0, 7), 51821}; };
  start_search();
  test::run_for(peers, clock, 4985ms);
  EXPECT_TRUE(relay.sent().empty());  // no probe goes into the tunnel before the answer
  answer_lookups();
  test::step(peers, clock);
  auto sent = relay.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].destination, given);
  EXPECT_EQ(sent[0].source_port, 51820);
  EXPECT_EQ(sent[0].payload, build_probe(kPartnerId));
  test::run_for(peers, clock, 7960ms);
  EXPECT_TRUE(a.status().is<SessionStatus::Searching>());
  test::run_for(peers, clock, 100ms);
  EXPECT_EQ(a.status(), failed("The partner didn't answer at 10.10.0.7:51821 on the internet relay. Is TAVRO open "
                               "on their PC, with the relay connected?"));
}

TEST_F(RelaySearch, AnswerForAnotherPartnerIsIgnored) {
  relay.connect = [](std::uint32_t) { return relay::RelayEndpoint{ipv4_of(10, 10, 0, 7), 51821}; };
  a.command({NetCommand::Connect{kPartnerId, "pw", std::nullopt}});
  test::step(peers, clock);
  start_search(kPartnerId + 1);  // the first lookup answers for an ID no longer searched
  a.relay_lookups.front()();
  a.relay_lookups.pop_front();
  test::step(peers, clock);
  EXPECT_TRUE(relay.sent().empty());
}

TEST_F(RelaySearch, OwnRelayPartnerIdIsThisComputer) {
  a.state->partner_id_slot->with([](std::optional<std::uint32_t>& id) { id = 5550123; });
  a.command({NetCommand::Connect{5550123, "pw", std::nullopt}});
  test::step(peers, clock);
  EXPECT_EQ(a.status(), failed("That is this computer's own ID"));
  EXPECT_TRUE(a.relay_lookups.empty());
}

TEST(SendToPartner, TheTunnelCarriesOnlyItsNetworksAndNotItsOwnAddress) {
  ManualClock clock;
  MemoryNetwork network{clock};
  wg::test::MemoryRelayHub hub{[&] { return clock.now(); }};
  FakeRelay relay{hub, ipv4_of(10, 10, 0, 2)};
  SendPath path{network.bind(SocketAddress::v4(ipv4_of(10, 1, 0, 1), 51822)), make_shared_record<ReplyPortMap>(),
                relay.link->tunnel_slot, 51822};
  path.reply_ports->with([](ReplyPortMap& ports) { ports[{ipv4_of(10, 10, 0, 9), 51820}] = 51830; });
  const Bytes datagram{0x10, 1, 2, 3, 4};
  const SocketAddress own = SocketAddress::v4(ipv4_of(10, 10, 0, 2), 51820);
  const SocketAddress lan = SocketAddress::v4(ipv4_of(192, 168, 0, 5), 51820);
  const SocketAddress v6{.ip = {.is_v6 = true}, .port = 51820};
  for (const SocketAddress& direct : {own, lan, v6}) EXPECT_TRUE(send_to_partner(path, datagram, direct));
  EXPECT_TRUE(relay.sent().empty());
  EXPECT_EQ(network.sent.size(), 3u);

  EXPECT_TRUE(send_to_partner(path, datagram, SocketAddress::v4(ipv4_of(10, 10, 0, 9), 51820)));
  EXPECT_TRUE(send_to_partner(path, datagram, SocketAddress::v4(ipv4_of(10, 10, 7, 7), 51821)));
  auto sent = relay.sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].source_port, 51830);  // the port that source wrote to
  EXPECT_EQ(sent[1].source_port, 51822);
  EXPECT_EQ(sent[1].destination, SocketAddress::v4(ipv4_of(10, 10, 7, 7), 51821));
  EXPECT_EQ(sent[1].payload, datagram);

  relay.link->tunnel_slot->with([](auto& engine) { engine.reset(); });  // the tunnel stopped
  EXPECT_TRUE(send_to_partner(path, datagram, SocketAddress::v4(ipv4_of(10, 10, 0, 9), 51820)));
  EXPECT_EQ(network.sent.size(), 4u);
}

// Two PCs that reach each other only through their tunnels; the partner is asked for by
// its relay Partner ID, which no key derives.
TEST(RelayPath, SessionThroughTheTunnelByRelayPartnerId) {
  ManualClock clock;
  MemoryNetwork network{clock};
  constexpr Ipv4 kTunnelA = ipv4_of(10, 10, 0, 2), kTunnelB = ipv4_of(10, 10, 0, 3);
  constexpr std::uint32_t kRelayIdB = 5550123;
  wg::test::MemoryRelayHub hub{[&] { return clock.now(); }};
  FakeRelay relay_a{hub, kTunnelA}, relay_b{hub, kTunnelB};
  // The tunnels move their datagrams at every turn of the sessions.
  auto until = [&](const std::function<bool()>& done) {
    return [&hub, done] {
      hub.pump();
      return done();
    };
  };
  relay_a.connect = [&](std::uint32_t) { return relay::RelayEndpoint{kTunnelB, 51820}; };
  // Different LAN ports keep broadcasts from finding the partner directly.
  TestPeer a{network, clock, SocketAddress::v4(ipv4_of(10, 1, 0, 1), 51824), "aaaaaa", std::move(relay_a.link)};
  TestPeer b{network, clock, SocketAddress::v4(ipv4_of(10, 2, 0, 1), 51820), "bbbbbb", std::move(relay_b.link)};
  b.state->partner_id_slot->with([&](std::optional<std::uint32_t>& id) { id = kRelayIdB; });
  std::vector<TestPeer*> both{&a, &b};

  a.command({NetCommand::Connect{kRelayIdB, "bbbbbb", std::nullopt}});
  test::step(both, clock);
  a.relay_lookups.front()();
  ASSERT_TRUE(test::run_until(both, clock, until([&] { return b.status().is<SessionStatus::Controlled>(); }), 5s));
  EXPECT_TRUE(a.status().is<SessionStatus::Controlling>());
  EXPECT_EQ(a.shared_state().partner_addr, SocketAddress::v4(kTunnelB, 51820));
  EXPECT_EQ(b.shared_state().partner_addr, SocketAddress::v4(kTunnelA, 51824));
  // B answers from its own session port, the one A's datagrams were addressed to.
  for (const auto& sent : relay_b.sent()) EXPECT_EQ(sent.source_port, 51820);
  a.command({NetCommand::SendChat{"through the tunnel"}});
  test::run_until(both, clock, until([] { return false; }), 100ms);
  EXPECT_EQ(b.received_chat(), std::vector<std::string>{"through the tunnel"});
}

}  // namespace
}  // namespace tavro::net
