#include <gtest/gtest.h>

#include <algorithm>

#include "net/constants.h"
#include "net/session_harness.h"
#include "net/wire.h"

namespace tavro::net {
namespace {

using namespace std::chrono_literals;
using test::failed;
using test::idle;
using test::kAddressA;
using test::kAddressB;

using test::is_kind;

struct Edge : test::TwoPeers {};

TEST_F(Edge, HandshakeResponseWithAForeignIndexLeavesTheWaitAlone) {
  network.drop_if = [](const auto& d) { return is_kind(d, DatagramKind::HandshakeResponse); };
  a.connect_to(b, b.password());
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return a.status().is<SessionStatus::Handshaking>(); }, 2s));
  std::uint32_t index = std::get<LinkPhase::AwaitingResponse>(a.state->phase.state).local_index;
  network.inject(kAddressB, kAddressA, build_handshake_response(5, index + 1, Bytes(48, 1)));
  test::run_for(both, clock, 50ms);
  EXPECT_TRUE(a.status().is<SessionStatus::Handshaking>());
  network.inject(kAddressB, kAddressA, build_handshake_response(5, index, Bytes(48, 1)));
  test::run_for(both, clock, 50ms);
  EXPECT_EQ(a.status(), failed("Wrong password"));
  EXPECT_TRUE(std::holds_alternative<LinkPhase::Idle>(a.state->phase.state));
}

TEST_F(Edge, AByeAsTheFirstPacketConfirmsAndThenEndsTheSession) {
  network.drop_if = [](const auto& d) { return d.from == kAddressA && is_kind(d, DatagramKind::TransportPacket); };
  a.connect_to(b, b.password());
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return a.status().is<SessionStatus::Controlling>(); }, 2s));
  test::run_for(both, clock, 100ms);
  ASSERT_TRUE(b.session() && !b.session()->confirmed);
  std::string password = b.password();
  network.drop_if = nullptr;
  a.command({NetCommand::Disconnect{}});
  test::run_for(both, clock, 100ms);
  ASSERT_EQ(b.screen_senders.size(), 1u);
  EXPECT_TRUE(b.screen_senders[0]->load());
  EXPECT_TRUE(b.logged("Incoming connection from 10.1.0.1: password correct, session started"));
  EXPECT_EQ(b.status(), idle("The partner ended the session"));
  EXPECT_NE(b.password(), password);
}

TEST_F(Edge, AnAuthenticatedPacketFromANewAddressMovesThePeer) {
  a.connect_to(b, b.password());
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return b.status().is<SessionStatus::Controlled>(); }, 2s));
  std::vector<Bytes> held;
  network.drop_if = [&](const auto& d) {
    bool hold = d.from == kAddressA && is_kind(d, DatagramKind::TransportPacket);
    if (hold) held.push_back(d.bytes);
    return hold;
  };
  // A keepalive; the supporter's later packets stay held, or they would move the peer back.
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return !held.empty(); }, 2s));
  const SocketAddress moved = SocketAddress::v4(ipv4_of(10, 1, 0, 9), 40000);
  network.bind(moved);
  network.inject(moved, kAddressB, held[0]);
  test::run_for(both, clock, 50ms);
  EXPECT_EQ(b.session()->sender->peer(), moved);
  b.command({NetCommand::SendChat{"where are you"}});
  test::run_for(both, clock, 50ms);
  EXPECT_TRUE(std::ranges::any_of(network.sent, [&](const auto& d) { return d.from == kAddressB && d.to == moved; }));
  network.inject(moved, kAddressB, held[0]);  // the same packet again is a replay
  std::uint64_t received = b.shared_state().bytes_received;
  test::run_for(both, clock, 50ms);
  EXPECT_EQ(b.shared_state().bytes_received, received);
}

TEST_F(Edge, ProbesAreAnsweredDuringASessionAndRelayIdsOnlyThroughTheTunnel) {
  a.connect_to(b, b.password());
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return b.status().is<SessionStatus::Controlled>(); }, 2s));
  b.state->partner_id_slot->with([](std::optional<std::uint32_t>& id) { id = 5550123; });
  const SocketAddress asker = SocketAddress::v4(ipv4_of(10, 1, 0, 7), 51820);
  network.bind(asker);
  network.sent.clear();
  network.inject(asker, kAddressB, build_probe(b.id));
  network.inject(asker, kAddressB, build_probe(5550123));
  test::run_for(both, clock, 100ms);
  std::vector<Bytes> replies;
  for (const auto& d : network.sent) {
    if (d.to == asker) replies.push_back(d.bytes);
  }
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0], build_probe_reply(b.id, b.state->identity.public_key));
}

TEST_F(Edge, SessionCountersReachTheSharedRecord) {
  a.connect_to(b, b.password());
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return b.status().is<SessionStatus::Controlled>(); }, 2s));
  test::run_for(both, clock, 3s);
  SessionState sa = a.shared_state(), sb = b.shared_state();
  EXPECT_GT(sa.bytes_sent, 0u);
  EXPECT_GT(sb.bytes_received, 0u);
  EXPECT_TRUE(sa.connected_since && sb.connected_since);
}

}  // namespace
}  // namespace tavro::net
