#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "base/crash.h"
#include "crypto/random.h"
#include "wg/cookie.h"
#include "wg/handshake.h"
#include "wg/ipv4.h"
#include "wg/keys.h"
#include "wg/messages.h"
#include "wg/receive.h"
#include "wg/send.h"
#include "wg/support/test_engines.h"
#include "wg/timers.h"
#include "wg/tunnel_ipv4.h"

namespace tavro::wg {
namespace {

using namespace std::chrono_literals;
using test::kHubAddress;
using test::kHubEndpoint;
using test::kNowhere;
using test::kPcAddress;
using test::kPcEndpoint;
using test::TunnelPair;
using test::Wire;

// An attacker of the test's own, somewhere else on the network.
constexpr UdpEndpoint kAttacker{test::ipv4(192, 168, 1, 66), 6666};

bool is_type(const Wire& wire, MessageType type) {
  return !wire.bytes.empty() && wire.bytes[0] == static_cast<std::uint8_t>(type);
}

// Random contents with a valid mac1 for the receiver: all the key work it can cost.
crypto::Bytes junk_initiation(const crypto::PublicKey& receiver) {
  crypto::Bytes noise(kNoiseInitiationBytes);
  crypto::random_bytes(noise);
  return build_initiation(crypto::random_u32(), noise, receiver);
}

std::vector<Wire> sent_matching(const TunnelPair& pair, const std::function<bool(const Wire&)>& rule) {
  std::vector<Wire> matching;
  for (const Wire& wire : pair.network.sent()) {
    if (rule(wire)) matching.push_back(wire);
  }
  return matching;
}

std::vector<Wire> initiations_from(const TunnelPair& pair, const UdpEndpoint& from) {
  return sent_matching(pair,
                       [&](const Wire& w) { return w.from == from && is_type(w, MessageType::HandshakeInitiation); });
}

// An inner packet from the hub side, built by the test, through the hub's current session.
bool hub_sends_inner(TunnelPair& pair, crypto::ByteView packet) {
  return pair.hub.engine->state.with(
      [&](EngineState& state) { return send_transport_packet(*pair.hub.engine, state, packet); });
}

// What the hub opens of a transport datagram the PC sent, without delivering it.
std::optional<crypto::Bytes> hub_opens(TunnelPair& pair, const Wire& wire) {
  ReceiveBuffers buffers;
  auto plaintext = receive_datagram(*pair.hub.engine, wire.bytes, wire.from, buffers.plaintext);
  if (!plaintext) return std::nullopt;
  return crypto::Bytes(plaintext->begin(), plaintext->end());
}

bool send_to_hub(TunnelPair& pair, crypto::ByteView payload, std::uint16_t port = 5000) {
  return send_udp_via_tunnel(*pair.pc.engine, 51820, {kHubAddress, port}, payload);
}

bool send_to_pc(TunnelPair& pair, crypto::ByteView payload) {
  return send_udp_via_tunnel(*pair.hub.engine, 5000, {kPcAddress, 51820}, payload);
}

crypto::Bytes bytes_of(std::string_view text) { return crypto::Bytes(text.begin(), text.end()); }

struct Established : ::testing::Test {
  void SetUp() override {
    pair.step();
    ASSERT_TRUE(pair.established());
    start = pair.pc.state().sessions.current->created;
  }
  // Moves the clock to this long after the handshake, turning both engines on the way.
  void run_to(std::chrono::steady_clock::duration since_handshake) {
    while (pair.clock.now() + kReadTimeout <= start + since_handshake) pair.step();
    pair.clock.advance(start + since_handshake - pair.clock.now());
  }
  TunnelPair pair;
  Instant start;
};

TEST(EngineHandshake, PcInitiatesAndBothSidesPublish) {
  TunnelPair pair;
  Instant now = pair.clock.now();
  pair.step();
  ASSERT_TRUE(pair.established());
  WireGuardStatus pc = pair.pc.status();
  EXPECT_EQ(pc.last_handshake, now);
  EXPECT_EQ(pc.endpoint, kHubEndpoint);
  EXPECT_EQ(pc.tries, 0u);
  WireGuardStatus hub = pair.hub.status();
  EXPECT_EQ(hub.last_handshake, now);
  EXPECT_EQ(hub.endpoint, kPcEndpoint);
  EXPECT_FALSE(pair.hub.state().sessions.next);  // promoted by the PC's keepalive
  auto keepalives = sent_matching(pair, [](const Wire& w) { return w.from == kPcEndpoint && w.bytes.size() == 32; });
  EXPECT_EQ(keepalives.size(), 1u);
  EXPECT_EQ(pc.tx_bytes, pc.tx_bytes);
}

TEST(EngineHandshake, TheResponderPublishesOnlyOnceTheFirstDataPacketConfirms) {
  TunnelPair pair;
  pair.network.drop_if([](const Wire& w) { return w.from == kPcEndpoint && is_type(w, MessageType::TransportData); });
  Instant answered = pair.clock.now();
  pair.step();
  ASSERT_TRUE(pair.hub.state().sessions.next);
  EXPECT_FALSE(pair.hub.status().last_handshake);
  EXPECT_FALSE(pair.hub.status().endpoint);
  pair.network.drop_if({});
  pair.run_for(1s);
  ASSERT_TRUE(send_to_hub(pair, bytes_of("x")));
  pair.step();
  EXPECT_TRUE(pair.hub.state().sessions.current);
  EXPECT_EQ(pair.hub.status().last_handshake, answered);
  EXPECT_EQ(pair.hub.status().endpoint, kPcEndpoint);
}

TEST(EngineHandshake, CandidatesInTurnAndTriesUntilAResponse) {
  TunnelPair pair({kNowhere, kHubEndpoint});
  pair.network.drop_if([](const Wire& w) { return w.to == kHubEndpoint; });
  pair.run_for(21s);
  auto initiations = initiations_from(pair, kPcEndpoint);
  ASSERT_EQ(initiations.size(), 5u);
  for (std::size_t i = 0; i < initiations.size(); ++i) {
    EXPECT_EQ(initiations[i].to, i % 2 == 0 ? kNowhere : kHubEndpoint) << i;
  }
  EXPECT_EQ(pair.pc.status().tries, 5u);
  EXPECT_EQ(pair.pc.state().attempts, 4u);
  pair.network.drop_if({});
  ASSERT_TRUE(pair.run_until([&] { return pair.established(); }, 6s));
  EXPECT_EQ(pair.pc.status().tries, 0u);
  EXPECT_EQ(initiations_from(pair, kPcEndpoint).size(), 6u);
}

TEST(EngineHandshake, AForgedResponseDoesNotEndThePendingInitiation) {
  TunnelPair pair;
  pair.pc.turn();
  auto initiation = parse_initiation(initiations_from(pair, kPcEndpoint).at(0).bytes);
  crypto::PublicKey pc_public = public_key_from_private(test::pc_config().private_key);
  crypto::Bytes noise(kNoiseResponseBytes, 0x5A);
  // Anyone who saw the initiation knows its index and can give mac1 for the PC's public key.
  pair.network.inject(kHubEndpoint, kPcEndpoint, build_response(7, initiation->sender_index, noise, pc_public));
  pair.network.inject(kHubEndpoint, kPcEndpoint, build_response(7, initiation->sender_index + 1, noise, pc_public));
  pair.step();
  EXPECT_TRUE(pair.established());
  EXPECT_EQ(initiations_from(pair, kPcEndpoint).size(), 1u);
}

TEST(EngineHandshake, AReplayedInitiationGetsNoResponseUntilTheEngineStartsAgain) {
  TunnelPair pair;
  pair.step();
  ASSERT_TRUE(pair.established());
  Wire initiation = initiations_from(pair, kPcEndpoint).at(0);
  auto responses = [&] {
    return sent_matching(pair, [](const Wire& w) { return is_type(w, MessageType::HandshakeResponse); }).size();
  };
  ASSERT_EQ(responses(), 1u);
  auto hub_sessions_before = pair.hub.state().sessions.current->local_index;
  pair.network.inject(kPcEndpoint, kHubEndpoint, initiation.bytes);
  pair.step();
  EXPECT_EQ(responses(), 1u);
  EXPECT_FALSE(pair.hub.state().sessions.next);
  EXPECT_EQ(pair.hub.state().sessions.current->local_index, hub_sessions_before);

  // A new engine has no timestamp yet.
  test::MemoryUdp other;
  test::TestEngine restarted(other, pair.clock.engine_clock(), test::hub_config(), kHubEndpoint, {kNowhere});
  other.inject(kPcEndpoint, kHubEndpoint, initiation.bytes);
  restarted.turn();
  EXPECT_TRUE(restarted.state().sessions.next);
}

// The hub played by the test with the handshake functions, so the PC is only the responder.
struct HandCrankedHub {
  WireGuardConfig config = test::hub_config();
  HandshakeKeys keys = handshake_keys(config);
  CookieJar cookies;
  std::optional<SentInitiation> sent;
  std::optional<crypto::NoiseTransport> transport;
  std::uint32_t remote_index = 0;
  std::uint64_t counter = 0;

  // With a mac2 once a cookie is taken.
  crypto::Bytes initiation(const Tai64n& stamp, Instant now = {}) {
    sent = create_initiation(config, keys, 99, stamp);
    seal_mac2(cookies, sent->datagram, now);
    return sent->datagram;
  }
  bool take(const Wire& cookie_reply, Instant now) {
    auto reply = parse_cookie_reply(cookie_reply.bytes);
    return reply && take_cookie(cookies, *reply, keys.cookie_in, now);
  }
  bool complete(const crypto::Bytes& response_datagram) {
    auto response = parse_response(response_datagram);
    if (!response) return false;
    transport = read_response(sent->handshake, *response);
    remote_index = response->sender_index;
    return transport.has_value();
  }
  crypto::Bytes packet(crypto::ByteView plaintext) {
    crypto::Bytes datagram(kTransportHeaderBytes + plaintext.size() + kTagBytes);
    write_transport_header(std::span<std::uint8_t, kTransportHeaderBytes>(datagram.data(), kTransportHeaderBytes),
                           {remote_index, counter});
    transport->seal(counter++, plaintext, std::span(datagram).subspan(kTransportHeaderBytes));
    return datagram;
  }
};

struct PcAsResponder : ::testing::Test {
  void SetUp() override {
    pair.pc.turn();  // the PC's own initiation goes nowhere and stays pending for 5 s
    answered = pair.clock.now();
    pair.network.inject(kHubEndpoint, kPcEndpoint, hub.initiation(tai64n(pair.clock.wall())));
    pair.pc.turn();
    auto responses = sent_matching(pair, [](const Wire& w) { return is_type(w, MessageType::HandshakeResponse); });
    ASSERT_EQ(responses.size(), 1u);
    ASSERT_EQ(responses[0].to, kHubEndpoint);
    ASSERT_TRUE(hub.complete(responses[0].bytes));
  }
  TunnelPair pair{{kNowhere}};
  HandCrankedHub hub;
  Instant answered;
};

TEST_F(PcAsResponder, NextWaitsUnpublishedUntilAnEmptyKeepalivePromotesIt) {
  EXPECT_TRUE(pair.pc.state().sessions.next);
  EXPECT_FALSE(pair.pc.state().sessions.current);
  EXPECT_FALSE(pair.pc.status().last_handshake);
  pair.clock.advance(300ms);
  pair.network.inject(kHubEndpoint, kPcEndpoint, hub.packet({}));
  pair.pc.turn();
  EngineState state = pair.pc.state();
  ASSERT_TRUE(state.sessions.current);
  EXPECT_FALSE(state.sessions.next);
  EXPECT_EQ(pair.pc.status().last_handshake, answered);
  EXPECT_EQ(pair.pc.status().endpoint, kHubEndpoint);
  EXPECT_EQ(pair.pc.status().rx_bytes, 32u);
}

TEST_F(PcAsResponder, ANextSessionAloneDoesNotStopTheInitiations) {
  pair.clock.advance(5050ms);
  pair.pc.turn();
  auto initiations = initiations_from(pair, kPcEndpoint);
  ASSERT_EQ(initiations.size(), 2u);
  // The timed-out initiation made the engine forget the endpoint: back to the candidates.
  EXPECT_EQ(initiations[1].to, kNowhere);
}

TEST_F(PcAsResponder, AHubUnderLoadAnsweringTheResponseWithACookieGetsMac2OnTheNext) {
  auto responses = [&] {
    return sent_matching(pair, [](const Wire& w) { return is_type(w, MessageType::HandshakeResponse); });
  };
  crypto::Bytes response = responses().at(0).bytes;
  CookieChecker hub_cookies;
  pair.network.inject(
      kHubEndpoint, kPcEndpoint,
      cookie_reply(hub_cookies.cookie_for(kPcEndpoint, pair.clock.now()), parse_response(response)->sender_index,
                   crypto::ByteView(response).subspan(60, 16), hub.keys.cookie_out));
  pair.pc.turn();
  pair.clock.advance(5s);
  pair.network.clear_sent();
  pair.network.inject(kHubEndpoint, kPcEndpoint, hub.initiation(tai64n(pair.clock.wall())));
  pair.pc.turn();
  crypto::Bytes again = responses().at(0).bytes;
  EXPECT_TRUE(mac2_matches(hub_cookies.cookie_for(kPcEndpoint, pair.clock.now()), crypto::ByteView(again).first(76),
                           crypto::ByteView(again).subspan(76)));
}

TEST_F(PcAsResponder, ATimestampNoNewerThanTheLastIsRefused) {
  pair.network.clear_sent();
  HandCrankedHub again;
  pair.network.inject(kHubEndpoint, kPcEndpoint, again.initiation(tai64n(pair.clock.wall())));
  pair.network.inject(kHubEndpoint, kPcEndpoint, again.initiation(tai64n(pair.clock.wall() - 1s)));
  pair.pc.turn();
  pair.pc.turn();
  EXPECT_TRUE(sent_matching(pair, [](const Wire& w) { return is_type(w, MessageType::HandshakeResponse); }).empty());
  pair.network.inject(kHubEndpoint, kPcEndpoint, again.initiation(tai64n(pair.clock.wall() + 1ns)));
  pair.pc.turn();
  EXPECT_EQ(sent_matching(pair, [](const Wire& w) { return is_type(w, MessageType::HandshakeResponse); }).size(), 1u);
}

TEST_F(Established, UdpBothWaysAsTunnelDatagrams) {
  const crypto::Bytes five{1, 2, 3, 4, 5};
  ASSERT_TRUE(send_to_hub(pair, five, 51821));
  ASSERT_TRUE(send_to_pc(pair, bytes_of("from the hub")));
  pair.step();
  auto at_hub = pair.hub.received();
  ASSERT_EQ(at_hub.size(), 1u);
  EXPECT_EQ(at_hub[0].payload, five);
  EXPECT_EQ(at_hub[0].from, (UdpEndpoint{kPcAddress, 51820}));
  EXPECT_EQ(at_hub[0].to_port, 51821);
  auto at_pc = pair.pc.received();
  ASSERT_EQ(at_pc.size(), 1u);
  EXPECT_EQ(at_pc[0].payload, bytes_of("from the hub"));
  EXPECT_EQ(at_pc[0].from, (UdpEndpoint{kHubAddress, 5000}));
  EXPECT_GT(pair.pc.status().rx_bytes, 0u);
}

TEST_F(Established, InnerPacketsThatAreNotForThisPcAreDropped) {
  auto from = [](std::uint32_t source, std::uint32_t destination) {
    return build_ipv4_packet(kProtocolUdp, source, destination, 1, build_udp_datagram(source, destination, 1, 2, {}));
  };
  crypto::Bytes fragment = from(kHubAddress, kPcAddress);
  fragment[6] |= 0x20;
  for (const crypto::Bytes& packet :
       {from(kHubAddress, test::ipv4(10, 10, 0, 3)), from(test::ipv4(10, 11, 0, 1), kPcAddress), fragment,
        crypto::Bytes{0x45, 0, 0}}) {
    ASSERT_TRUE(hub_sends_inner(pair, packet));
  }
  ASSERT_TRUE(hub_sends_inner(pair, from(kHubAddress, kPcAddress)));
  pair.step();
  EXPECT_EQ(pair.pc.received().size(), 1u);
}

TEST_F(Established, EchoRequestsAreAnswered) {
  pair.network.drop_if([](const Wire& w) { return w.from == kPcEndpoint; });
  crypto::Bytes request = build_hub_ping(7);
  request[4] = 'a';
  request[5] = 'b';
  request[2] = request[3] = 0;
  std::uint16_t checksum = internet_checksum(request);
  request[2] = static_cast<std::uint8_t>(checksum >> 8);
  request[3] = static_cast<std::uint8_t>(checksum);
  std::uint16_t ip_id = pair.pc.state().ip_id;
  ASSERT_TRUE(hub_sends_inner(pair, build_ipv4_packet(kProtocolIcmp, kHubAddress, kPcAddress, 1, request)));
  pair.network.clear_sent();
  pair.pc.turn();
  auto sent = sent_matching(pair, [](const Wire& w) { return w.from == kPcEndpoint; });
  ASSERT_EQ(sent.size(), 1u);
  auto plaintext = hub_opens(pair, sent[0]);
  ASSERT_TRUE(plaintext);
  auto packet = parse_ipv4_packet(*plaintext);
  ASSERT_TRUE(packet);
  EXPECT_EQ(packet->protocol, kProtocolIcmp);
  EXPECT_EQ(packet->destination, kHubAddress);
  EXPECT_EQ((*plaintext)[8], 64);
  EXPECT_EQ((*plaintext)[6], 0x40);
  EXPECT_EQ(((*plaintext)[4] << 8) | (*plaintext)[5], static_cast<std::uint16_t>(ip_id + 1));
  crypto::Bytes reply(packet->payload.begin(), packet->payload.end());
  EXPECT_EQ(reply[0], 0);
  EXPECT_EQ(internet_checksum(reply), 0);
  EXPECT_EQ(crypto::Bytes(reply.begin() + 4, reply.end()), crypto::Bytes(request.begin() + 4, request.end()));
}

TEST_F(Established, HubPingTimedOnlyByItsOwnReplyFromItsDestination) {
  // The first ping went out with the handshake, and the hub's kernel, here its engine, answered.
  EXPECT_EQ(pair.pc.state().last_ping->sequence, 1);
  EXPECT_EQ(pair.pc.status().ping_ms, 0u);

  pair.network.drop_if([](const Wire& w) { return w.from == kHubEndpoint; });
  run_to(15s);
  pair.step();
  ASSERT_EQ(pair.pc.state().last_ping->sequence, 2);
  auto answer = [&](std::uint32_t source, std::uint16_t sequence) {
    crypto::Bytes reply = build_echo_reply(build_hub_ping(sequence));
    return build_ipv4_packet(kProtocolIcmp, source, kPcAddress, 1, reply);
  };
  pair.network.drop_if({});
  pair.clock.advance(120ms);
  ASSERT_TRUE(hub_sends_inner(pair, answer(test::ipv4(10, 10, 0, 9), 2)));  // another source
  ASSERT_TRUE(hub_sends_inner(pair, answer(kHubAddress, 1)));               // an older ping
  pair.pc.turn();
  pair.pc.turn();
  EXPECT_EQ(pair.pc.status().ping_ms, 0u);
  Instant pong = pair.clock.now();
  ASSERT_TRUE(hub_sends_inner(pair, answer(kHubAddress, 2)));
  pair.pc.turn();
  EXPECT_EQ(pair.pc.status().ping_ms, 170u);
  EXPECT_EQ(pair.pc.status().last_pong, pong);
  pair.clock.advance(10ms);
  ASSERT_TRUE(hub_sends_inner(pair, answer(kHubAddress, 2)));  // a repeated reply counts again
  pair.pc.turn();
  EXPECT_EQ(pair.pc.status().ping_ms, 180u);
}

TEST_F(Established, ReplayedAndTooOldCountersAreDropped) {
  pair.network.drop_if([](const Wire& w) { return w.from == kHubEndpoint; });
  for (int i = 0; i < 70; ++i) ASSERT_TRUE(send_to_pc(pair, crypto::Bytes{static_cast<std::uint8_t>(i)}));
  auto packets = sent_matching(pair, [](const Wire& w) { return w.from == kHubEndpoint && w.bytes.size() == 64; });
  ASSERT_EQ(packets.size(), 70u);
  pair.network.drop_if({});
  for (int i : {69, 5, 10, 10, 68, 69}) pair.network.inject(kHubEndpoint, kPcEndpoint, packets[i].bytes);
  pair.step();
  std::vector<int> delivered;
  for (const auto& datagram : pair.pc.received()) delivered.push_back(datagram.payload.at(0));
  EXPECT_EQ(delivered, (std::vector<int>{69, 10, 68}));
}

TEST_F(Established, MalformedDatagramsChangeNothing) {
  crypto::Bytes good;
  pair.network.drop_if([](const Wire& w) { return w.from == kHubEndpoint; });
  ASSERT_TRUE(send_to_pc(pair, bytes_of("payload")));
  good = pair.network.sent().back().bytes;
  pair.network.drop_if({});
  crypto::Bytes initiation = initiations_from(pair, kPcEndpoint).at(0).bytes;
  auto changed = [](crypto::Bytes bytes, std::size_t at, std::uint8_t value) {
    bytes.at(at) = value;
    return bytes;
  };
  crypto::Bytes truncated(good.begin(), good.begin() + 31);
  crypto::Bytes cookie(64, 0);
  cookie[0] = 3;
  const crypto::Bytes bad[] = {changed(good, 1, 1),
                               changed(good, 4, good[4] ^ 1),
                               changed(good, 20, good[20] ^ 1),
                               changed(good, good.size() - 1, 0),
                               truncated,
                               cookie,
                               changed(initiation, 0, 2),
                               changed(initiation, 130, 0),
                               crypto::Bytes{4, 0, 0},
                               crypto::Bytes{}};
  WireGuardStatus before = pair.pc.status();
  for (const crypto::Bytes& datagram : bad) pair.network.inject(test::kNowhere, kPcEndpoint, datagram);
  pair.network.clear_sent();
  for (std::size_t i = 0; i < std::size(bad); ++i) pair.pc.turn();
  WireGuardStatus after = pair.pc.status();
  EXPECT_EQ(after.rx_bytes, before.rx_bytes);
  EXPECT_EQ(after.endpoint, kHubEndpoint);
  EXPECT_EQ(pair.pc.state().learned_endpoint, kHubEndpoint);
  EXPECT_TRUE(pair.pc.received().empty());
  EXPECT_TRUE(pair.network.sent().empty());  // no answers
}

TEST_F(Established, KeepalivesOnlyWhenNothingElseWentOut) {
  auto keepalives_since = [&](std::size_t from) {
    auto sent = pair.network.sent();
    return std::count_if(sent.begin() + static_cast<std::ptrdiff_t>(from), sent.end(),
                         [](const Wire& w) { return w.from == kPcEndpoint && w.bytes.size() == 32; });
  };
  std::size_t mark = pair.network.sent().size();
  run_to(61s);
  EXPECT_EQ(keepalives_since(mark), 0);  // the 15 s hub pings restart the 25 s interval

  WireGuardConfig config = test::pc_config();
  config.persistent_keepalive = 5;
  TunnelPair quick;
  quick.pc.engine =
      make_engine(config, {kHubEndpoint}, Sender<TunnelDatagram>(quick.pc.engine->datagrams),
                  EngineIo{quick.network.bind({kPcEndpoint.address, 40001}), quick.clock.engine_clock(), {}});
  quick.step();
  ASSERT_TRUE(quick.pc.state().sessions.current);
  quick.run_for(30s);
  auto sent = quick.network.sent();
  auto count = std::count_if(sent.begin(), sent.end(), [](const Wire& w) {
    return w.from == UdpEndpoint{kPcEndpoint.address, 40001} && w.bytes.size() == 32;
  });
  EXPECT_GE(count, 5);  // about every 5 s, the one after the handshake included
  EXPECT_LE(count, 7);
}

TEST_F(Established, SessionsExpireAtOneHundredEighty) {
  pair.network.drop_if([](const Wire& w) { return is_type(w, MessageType::HandshakeInitiation); });
  run_to(179s);
  pair.network.drop_if(
      [](const Wire& w) { return is_type(w, MessageType::HandshakeInitiation) || w.from == kHubEndpoint; });
  ASSERT_TRUE(send_to_pc(pair, bytes_of("late")));
  crypto::Bytes late = pair.network.sent().back().bytes;
  run_to(180s);
  EXPECT_FALSE(send_to_hub(pair, bytes_of("too old to send")));
  pair.network.inject(kHubEndpoint, kPcEndpoint, late);
  ReceiveBuffers buffers;
  auto received = pair.pc.engine->socket->receive(buffers.datagram);
  ASSERT_TRUE(received);
  EXPECT_TRUE(receive_datagram(*pair.pc.engine, crypto::ByteView(buffers.datagram).first(received->size),
                               received->source, buffers.plaintext));
  pair.clock.advance(1ns);
  pair.pc.engine->state.with([&](EngineState& state) { run_timers(*pair.pc.engine, state, pair.clock.now()); });
  EXPECT_FALSE(pair.pc.state().sessions.current);
}

TEST_F(Established, RekeyAfterOneHundredTwentyKeepsThePreviousSessionReadable) {
  pair.network.drop_if(
      [](const Wire& w) { return w.from == kHubEndpoint && is_type(w, MessageType::HandshakeInitiation); });
  std::uint32_t first = pair.pc.state().sessions.current->local_index;
  run_to(120s);
  pair.step();
  EXPECT_EQ(initiations_from(pair, kPcEndpoint).size(), 1u);  // not yet: older than 120 s is needed
  // A packet on the old session, still in flight when the rekey completes.
  pair.network.drop_if([](const Wire& w) { return w.from == kHubEndpoint; });
  ASSERT_TRUE(send_to_pc(pair, bytes_of("old session")));
  crypto::Bytes in_flight = pair.network.sent().back().bytes;
  pair.network.drop_if(
      [](const Wire& w) { return w.from == kHubEndpoint && is_type(w, MessageType::HandshakeInitiation); });
  pair.step();
  auto initiations = initiations_from(pair, kPcEndpoint);
  ASSERT_EQ(initiations.size(), 2u);
  EXPECT_EQ(initiations[1].to, kHubEndpoint);
  EngineState state = pair.pc.state();
  ASSERT_TRUE(state.sessions.current);
  ASSERT_TRUE(state.sessions.previous);
  EXPECT_EQ(state.sessions.previous->local_index, first);
  EXPECT_GT(*pair.pc.status().last_handshake, start);
  pair.network.inject(kHubEndpoint, kPcEndpoint, in_flight);
  ASSERT_TRUE(send_to_pc(pair, bytes_of("new session")));
  pair.step();
  auto received = pair.pc.received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].payload, bytes_of("old session"));
  EXPECT_EQ(received[1].payload, bytes_of("new session"));
}

TEST_F(Established, BothSidesFollowTheOthersNewAddress) {
  const UdpEndpoint moved_pc{test::ipv4(172, 16, 0, 9), 41000};
  pair.network.rebind(kPcEndpoint, moved_pc);
  ASSERT_TRUE(send_to_hub(pair, bytes_of("from the new network")));
  pair.step();
  EXPECT_EQ(pair.hub.status().endpoint, moved_pc);
  ASSERT_TRUE(send_to_pc(pair, bytes_of("found you")));
  pair.step();
  EXPECT_EQ(pair.pc.received().size(), 1u);

  const UdpEndpoint moved_hub{kHubEndpoint.address, 51999};
  pair.network.rebind(kHubEndpoint, moved_hub);
  ASSERT_TRUE(send_to_pc(pair, bytes_of("the hub moved")));
  pair.step();
  EXPECT_EQ(pair.pc.status().endpoint, moved_hub);
  ASSERT_TRUE(send_to_hub(pair, bytes_of("still reaching it")));
  pair.step();
  EXPECT_EQ(pair.hub.received().size(), 2u);
}

TEST_F(PcAsResponder, ReceivedCountersFromTheRejectLimitOnAreRefused) {
  auto packet = [&](std::uint64_t counter) {
    hub.counter = counter;
    crypto::Bytes udp = build_udp_datagram(kHubAddress, kPcAddress, 5000, 51820, bytes_of("x"));
    return hub.packet(build_ipv4_packet(kProtocolUdp, kHubAddress, kPcAddress, 1, udp));
  };
  struct Case {
    std::uint64_t counter;
    bool delivered;
  };
  const Case cases[] = {{10, true},
                        {~std::uint64_t{0} - 1, false},  // would leave every later counter too old
                        {~std::uint64_t{0}, false},
                        {kRejectAfterMessages, false},
                        {11, true},
                        {kRejectAfterMessages - 1, true}};
  for (const Case& c : cases) {
    pair.network.inject(kHubEndpoint, kPcEndpoint, packet(c.counter));
    pair.pc.turn();
    EXPECT_EQ(pair.pc.received().size(), c.delivered ? 1u : 0u) << c.counter;
  }
}

TEST_F(Established, SendingRekeysAtTheRekeyLimitAndStopsAtTheRejectLimit) {
  auto set_counter = [&](std::uint64_t counter) {
    pair.pc.engine->state.with([&](EngineState& state) { state.sessions.current->send_counter = counter; });
  };
  run_to(6s);  // past the interval between initiations
  set_counter(kRekeyAfterMessages - 1);
  pair.step();
  EXPECT_EQ(initiations_from(pair, kPcEndpoint).size(), 1u);
  ASSERT_TRUE(send_to_hub(pair, bytes_of("the last before the rekey")));
  pair.step();
  EXPECT_EQ(initiations_from(pair, kPcEndpoint).size(), 2u);
  EXPECT_EQ(pair.hub.received().size(), 1u);
  ASSERT_EQ(pair.pc.state().sessions.current->send_counter, 1u);  // the new session's keepalive

  set_counter(kRejectAfterMessages - 1);
  EXPECT_TRUE(send_to_hub(pair, bytes_of("the last of all")));
  EXPECT_FALSE(send_to_hub(pair, bytes_of("one too many")));
  pair.step();
  EXPECT_EQ(pair.hub.received().size(), 1u);
  EXPECT_EQ(pair.pc.state().sessions.current->send_counter, kRejectAfterMessages);
}

TEST_F(Established, AReplayedInitiationFromElsewhereMovesNothing) {
  // A hub initiation captured before this engine started has a timestamp it has not seen: it is
  // answered, but the PC keeps sending to the hub.
  HandCrankedHub captured;
  pair.network.inject(kAttacker, kPcEndpoint, captured.initiation(tai64n(pair.clock.wall())));
  pair.step();
  auto to_attacker = [&] { return sent_matching(pair, [](const Wire& w) { return w.to == kAttacker; }); };
  ASSERT_EQ(to_attacker().size(), 1u);
  EXPECT_TRUE(is_type(to_attacker()[0], MessageType::HandshakeResponse));
  EXPECT_EQ(pair.pc.state().learned_endpoint, kHubEndpoint);
  EXPECT_EQ(pair.pc.status().endpoint, kHubEndpoint);
  ASSERT_TRUE(send_to_hub(pair, bytes_of("still to the hub")));
  pair.run_for(20s);
  EXPECT_EQ(pair.hub.received().size(), 1u);
  EXPECT_EQ(to_attacker().size(), 1u);
}

TEST_F(Established, AHubThatLostItsStateIsReachedAgainOnceDataGoesUnansweredFor15s) {
  run_to(30s);
  pair.hub.engine->state.with([](EngineState& state) {
    state.sessions = {};
    state.learned_endpoint.reset();
    state.last_timestamp = {};
  });
  // The PC sends every second from now on; the first of these at the latest starts the 15 s.
  Instant restart = pair.clock.now();
  std::size_t initiations_before = initiations_from(pair, kPcEndpoint).size();
  Instant next_send = restart;
  while (initiations_from(pair, kPcEndpoint).size() == initiations_before && pair.clock.now() < restart + 60s) {
    if (pair.clock.now() >= next_send) {
      send_to_hub(pair, bytes_of("anyone there?"));
      next_send += 1s;
    }
    pair.step();
  }
  EXPECT_LE(pair.clock.now() - restart, 15s + 2 * kReadTimeout);
  ASSERT_TRUE(send_to_hub(pair, bytes_of("there you are")));
  pair.step();
  EXPECT_EQ(pair.hub.received().size(), 1u);
}

// The hub (an engine here) flooded with initiations from elsewhere is under load: it answers the
// PC's first initiation with a cookie, and the PC's retry carries mac2, goes to the same
// candidate and is answered.
TEST(EngineCookies, AHubUnderLoadAdmitsThePcThroughItsCookie) {
  TunnelPair pair({kHubEndpoint, kNowhere});
  crypto::PublicKey hub_public = public_key_from_private(test::hub_config().private_key);
  Instant start = pair.clock.now();
  bool established = false;
  while (!established && pair.clock.now() < start + 20s) {
    for (int i = 0; i < 30; ++i) pair.network.inject(kAttacker, kHubEndpoint, junk_initiation(hub_public));
    established = pair.run_until([&] { return pair.established(); }, 1s);
  }
  ASSERT_TRUE(established);
  EXPECT_GT(pair.clock.now() - start, 5s);
  EXPECT_LT(pair.clock.now() - start, 6s);
  auto from_hub = [&](const UdpEndpoint& to, MessageType type) {
    return sent_matching(pair, [&](const Wire& w) { return w.from == kHubEndpoint && w.to == to && is_type(w, type); })
        .size();
  };
  EXPECT_EQ(from_hub(kPcEndpoint, MessageType::CookieReply), 1u);
  EXPECT_EQ(from_hub(kPcEndpoint, MessageType::HandshakeResponse), 1u);
  EXPECT_GT(from_hub(kAttacker, MessageType::CookieReply), 100u);
  EXPECT_EQ(from_hub(kAttacker, MessageType::HandshakeResponse), 0u);
  auto initiations = initiations_from(pair, kPcEndpoint);
  ASSERT_EQ(initiations.size(), 2u);
  EXPECT_EQ(initiations[1].to, kHubEndpoint);
  EXPECT_NE(crypto::Bytes(initiations[1].bytes.begin() + 132, initiations[1].bytes.end()), crypto::Bytes(16, 0));
}

// The PC as responder to a hand-cranked hub while an attacker floods it with initiations.
struct PcUnderFlood : ::testing::Test {
  void SetUp() override {
    pair.pc.turn();  // the PC's own initiation goes nowhere
    pc_public = public_key_from_private(test::pc_config().private_key);
  }
  void arrive(const UdpEndpoint& from, const crypto::Bytes& datagram) {
    pair.network.inject(from, kPcEndpoint, datagram);
    pair.pc.turn();
  }
  std::vector<Wire> answers(const UdpEndpoint& to, MessageType type) {
    return sent_matching(pair, [&](const Wire& w) { return w.from == kPcEndpoint && w.to == to && is_type(w, type); });
  }
  crypto::Bytes hub_initiation() {
    pair.clock.advance(1ms);
    return hub.initiation(tai64n(pair.clock.wall()), pair.clock.now());
  }
  TunnelPair pair{{kNowhere}};
  HandCrankedHub hub;
  crypto::PublicKey pc_public;
};

TEST_F(PcUnderFlood, TheHubGetsACookieAndItsRetryIsAnswered) {
  // Replays of an initiation the PC has answered, and junk: both at 30 a second.
  crypto::Bytes captured = hub_initiation();
  arrive(kHubEndpoint, captured);
  ASSERT_EQ(answers(kHubEndpoint, MessageType::HandshakeResponse).size(), 1u);
  for (bool replayed : {true, false}) {
    SCOPED_TRACE(replayed ? "replayed" : "junk");
    pair.clock.advance(3s);  // a quiet spell: no load to begin with
    pair.network.clear_sent();
    hub.cookies = {};
    auto flood = [&] {
      for (int i = 0; i < 30; ++i) arrive(kAttacker, replayed ? captured : junk_initiation(pc_public));
    };
    flood();
    arrive(kHubEndpoint, hub_initiation());
    auto cookies = answers(kHubEndpoint, MessageType::CookieReply);
    ASSERT_EQ(cookies.size(), 1u);
    EXPECT_TRUE(answers(kHubEndpoint, MessageType::HandshakeResponse).empty());
    ASSERT_TRUE(hub.take(cookies[0], pair.clock.now()));
    EXPECT_EQ(answers(kAttacker, MessageType::CookieReply).size(), 10u);  // the first 20 in a second are no load
    EXPECT_TRUE(answers(kAttacker, MessageType::HandshakeResponse).empty());

    // The hub's retry, 5 s later, under the same flood.
    pair.clock.advance(5s);
    flood();
    arrive(kHubEndpoint, hub_initiation());
    auto responses = answers(kHubEndpoint, MessageType::HandshakeResponse);
    ASSERT_EQ(responses.size(), 1u);
    ASSERT_TRUE(hub.complete(responses[0].bytes));
    arrive(kHubEndpoint, hub.packet({}));
    EXPECT_EQ(pair.pc.state().sessions.current->local_index, parse_response(responses[0].bytes)->sender_index);
    EXPECT_EQ(pair.pc.status().endpoint, kHubEndpoint);
  }
}

TEST_F(PcUnderFlood, UnderLoadAValidMac2IsStillLimitedPerAddress) {
  for (int i = 0; i < 30; ++i) arrive(kAttacker, junk_initiation(pc_public));
  arrive(kHubEndpoint, hub_initiation());
  ASSERT_TRUE(hub.take(answers(kHubEndpoint, MessageType::CookieReply).at(0), pair.clock.now()));
  for (int i = 0; i < 8; ++i) arrive(kHubEndpoint, hub_initiation());
  EXPECT_EQ(answers(kHubEndpoint, MessageType::HandshakeResponse).size(), 5u);
  pair.clock.advance(50ms);
  arrive(kHubEndpoint, hub_initiation());
  EXPECT_EQ(answers(kHubEndpoint, MessageType::HandshakeResponse).size(), 6u);
}

TEST(EngineSend, NothingGoesOutWithoutASession) {
  TunnelPair pair({kNowhere});
  pair.step();
  EXPECT_FALSE(send_udp_via_tunnel(*pair.pc.engine, 1, {kHubAddress, 2}, bytes_of("x")));
  EXPECT_EQ(pair.pc.status().tx_bytes, 0u);
}

TEST(EngineRoutes, OwnAddressAndAllowedNetworks) {
  TunnelPair pair;
  EXPECT_TRUE(routes_via_tunnel(*pair.pc.engine, kHubAddress));
  EXPECT_TRUE(routes_via_tunnel(*pair.pc.engine, test::ipv4(10, 10, 200, 1)));
  EXPECT_FALSE(routes_via_tunnel(*pair.pc.engine, kPcAddress));
  EXPECT_FALSE(routes_via_tunnel(*pair.pc.engine, test::ipv4(10, 11, 0, 1)));
}

TEST(EngineLock, ABadHeaderOrMac1IsDroppedWithoutTheLock) {
  TunnelPair pair;
  CrashHook quiet = set_crash_hook([](const FailureReport&) {});
  try {
    pair.pc.engine->state.with([](EngineState&) -> int { throw std::runtime_error("poison"); });
  } catch (const std::runtime_error&) {
  }
  crypto::Bytes datagram = junk_initiation(public_key_from_private(test::pc_config().private_key));
  ReceiveBuffers buffers;
  crypto::Bytes reserved = datagram;
  reserved[1] = 1;
  EXPECT_FALSE(receive_datagram(*pair.pc.engine, reserved, kHubEndpoint, buffers.plaintext));
  crypto::Bytes wrong_mac1 = datagram;
  wrong_mac1[120] ^= 1;
  EXPECT_FALSE(receive_datagram(*pair.pc.engine, wrong_mac1, kHubEndpoint, buffers.plaintext));
  EXPECT_THROW(receive_datagram(*pair.pc.engine, datagram, kHubEndpoint, buffers.plaintext), InvariantFailure);
  set_crash_hook(quiet);
}

struct EngineStart : ::testing::Test {
  std::expected<std::shared_ptr<WireGuardEngine>, std::string> start(std::vector<UdpEndpoint> candidates,
                                                                     std::optional<UdpEndpoint> resolved) {
    WireGuardConfig config = test::pc_config();
    config.endpoint = "relay.example:51824";
    auto [sender, receiver] = make_channel<TunnelDatagram>();
    return start_engine_with(
        config, std::move(candidates), std::move(sender),
        EngineIo{network.bind(kPcEndpoint), clock.engine_clock(), [resolved](std::string_view) { return resolved; }});
  }
  static void stop_and_wait(std::shared_ptr<WireGuardEngine> engine) {
    stop_engine(*engine);
    for (int i = 0; i < 500 && engine.use_count() > 1; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(engine.use_count(), 1);  // the thread let go of its reference
  }
  test::ManualClock clock;
  test::MemoryUdp network;
};

TEST_F(EngineStart, AnEndpointThatDoesNotResolveAndNoCandidate) {
  auto started = start({}, std::nullopt);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "Can't find the relay at \"relay.example:51824\"");
}

TEST_F(EngineStart, TheResolvedEndpointComesAfterTheGivenCandidatesOnce) {
  const UdpEndpoint lan{test::ipv4(192, 168, 50, 1), 51820};
  auto started = start({lan}, kHubEndpoint);
  ASSERT_TRUE(started);
  EXPECT_EQ((*started)->candidates, (std::vector<UdpEndpoint>{lan, kHubEndpoint}));
  stop_and_wait(std::move(*started));
  auto again = start({kHubEndpoint}, kHubEndpoint);
  EXPECT_EQ((*again)->candidates, (std::vector<UdpEndpoint>{kHubEndpoint}));
  stop_and_wait(std::move(*again));
}

TEST(EngineStop, AnEngineStoppedBeforeItsFirstTurnSendsNothing) {
  TunnelPair pair;
  pair.network.clear_sent();
  stop_engine(*pair.pc.engine);
  run_engine(*pair.pc.engine);
  EXPECT_TRUE(pair.network.sent().empty());
}

}  // namespace
}  // namespace tavro::wg
