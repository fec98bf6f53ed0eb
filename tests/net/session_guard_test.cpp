// What senders nobody has authenticated can make this PC do: answer, read, count, log.
#include <gtest/gtest.h>

#include <algorithm>

#include "crypto/x25519.h"
#include "net/constants.h"
#include "net/session_harness.h"
#include "net/wire.h"

namespace tavro::net {
namespace {

using namespace std::chrono_literals;
using test::kAddressA;
using test::kAddressB;

const SocketAddress kStranger = SocketAddress::v4(ipv4_of(10, 1, 0, 66), 40000);

using test::is_kind;

struct Guard : test::TwoPeers {
  void SetUp() override { network.bind(kStranger); }

  std::size_t sent(const SocketAddress& from, DatagramKind kind, std::optional<SocketAddress> to = {}) const {
    return std::ranges::count_if(
        network.sent, [&](const auto& d) { return d.from == from && is_kind(d, kind) && (!to || d.to == *to); });
  }
  bool logged_starting(const test::TestPeer& peer, std::string_view start) const {
    return std::ranges::any_of(peer.log, [&](const std::string& line) { return line.starts_with(start); });
  }
  // Turns of 1 ms, so that datagrams arrive faster than a second's limits.
  void run_fast(std::chrono::milliseconds span, const std::function<void(int)>& each_turn = {}) {
    for (int turn = 0; turn < span.count(); ++turn) {
      if (each_turn) each_turn(turn);
      test::step(both, clock, 1ms);
    }
  }
  void expect_first_message_refused() {
    auto phase = b.state->phase.state.index();
    network.sent.clear();
    network.inject(kStranger, kAddressB, test::first_message_to(b, b.password()));
    test::run_for(both, clock, 100ms);
    EXPECT_EQ(sent(kAddressB, DatagramKind::HandshakeResponse, kStranger), 0u);
    EXPECT_EQ(b.state->phase.state.index(), phase);
    EXPECT_FALSE(logged_starting(b, "Incoming connection from 10.1.0.66"));
  }
};

TEST_F(Guard, ADuplicatedFirstMessageIsNoNewAttempt) {
  network.drop_if = [&](const test::SentDatagram& d) {
    if (d.from == kAddressA && is_kind(d, DatagramKind::HandshakeInit)) network.inject(d.from, d.to, d.bytes);
    return false;
  };
  a.connect_to(b, b.password());
  test::run_for(both, clock, 15s);
  ASSERT_EQ(sent(kAddressA, DatagramKind::HandshakeInit), 1u);
  EXPECT_TRUE(b.status().is<SessionStatus::Controlled>());
  EXPECT_TRUE(a.status().is<SessionStatus::Controlling>());
  // Each copy is answered alike, in case the first answer was lost.
  EXPECT_EQ(sent(kAddressB, DatagramKind::HandshakeResponse), 2u);
  EXPECT_TRUE(b.state->wrong_passwords.empty());
  EXPECT_FALSE(logged_starting(b, "Incoming connection from 10.1.0.1: wrong password"));
}

TEST_F(Guard, FirstMessageRefusedWhileSearching) {
  b.command({NetCommand::Connect{123456789, "x", std::nullopt}});
  test::run_for(both, clock, 100ms);
  ASSERT_TRUE(b.status().is<SessionStatus::Searching>());
  expect_first_message_refused();
}

TEST_F(Guard, FirstMessageRefusedWhileAwaitingAHandshakeAnswer) {
  network.drop_if = [](const auto& d) { return d.from == kAddressA && is_kind(d, DatagramKind::HandshakeResponse); };
  b.connect_to(a, a.password());
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return b.status().is<SessionStatus::Handshaking>(); }, 2s));
  expect_first_message_refused();
  EXPECT_TRUE(b.status().is<SessionStatus::Handshaking>());
}

TEST_F(Guard, FirstMessageRefusedInAConfirmedSession) {
  a.connect_to(b, b.password());
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return b.status().is<SessionStatus::Controlled>(); }, 2s));
  expect_first_message_refused();
  EXPECT_EQ(b.shared_state().partner_addr, kAddressA);
}

TEST_F(Guard, AProbeReplyWhoseKeyDoesNotGiveTheAskedIdIsIgnored) {
  network.drop_if = [](const auto& d) { return d.from == kAddressB && is_kind(d, DatagramKind::ProbeReply); };
  a.connect_to(b, b.password());
  test::run_for(both, clock, 100ms);
  auto other_key = crypto::generate_keypair()->public_key;
  network.inject(kStranger, kAddressA, build_probe_reply(b.id, other_key));
  test::run_for(both, clock, 100ms);
  EXPECT_EQ(sent(kAddressA, DatagramKind::HandshakeInit), 0u);
  EXPECT_TRUE(a.status().is<SessionStatus::Searching>());
  // The key decides, not the source: the partner's own key from there is answered.
  network.inject(kStranger, kAddressA, build_probe_reply(b.id, b.state->identity.public_key));
  test::run_for(both, clock, 100ms);
  EXPECT_EQ(sent(kAddressA, DatagramKind::HandshakeInit, kStranger), 1u);
}

TEST_F(Guard, AFloodFromOneAddressLeavesRoomForAConnectFromAnother) {
  // Garbage first messages, one a millisecond, from well before the connect until after it.
  run_fast(3000ms, [&](int turn) {
    network.inject(kStranger, kAddressB, build_handshake_init(turn, Bytes(108, 0x5A)));
    if (turn == 1500) a.connect_to(b, b.password());
  });
  EXPECT_TRUE(b.status().is<SessionStatus::Controlled>());
  EXPECT_TRUE(a.status().is<SessionStatus::Controlling>());
}

TEST_F(Guard, FirstMessagesReadInAllAreBoundedEachSecond) {
  std::vector<SocketAddress> senders;
  for (Ipv4 host = 1; host <= 150; ++host) senders.push_back(SocketAddress::v4(ipv4_of(10, 2, 0, 0) + host, 51820));
  // Each one is read, replaces the one before and is answered, until the second's limit.
  run_fast(150ms, [&](int turn) { network.inject(senders[turn], kAddressB, test::first_message_to(b, "guess")); });
  test::run_for(both, clock, 100ms);
  EXPECT_EQ(sent(kAddressB, DatagramKind::HandshakeResponse), kHandshakeInitsPerSecond);
  test::run_for(both, clock, 1s);
  network.inject(senders[149], kAddressB, test::first_message_to(b, "guess"));
  test::run_for(both, clock, 100ms);
  EXPECT_EQ(sent(kAddressB, DatagramKind::HandshakeResponse), kHandshakeInitsPerSecond + 1);
}

TEST_F(Guard, ProbeRepliesToOneAddressAreBoundedEachSecond) {
  const SocketAddress asker = SocketAddress::v4(ipv4_of(10, 1, 0, 7), 51820);
  network.bind(asker);
  run_fast(200ms, [&](int turn) {
    // A forged source gets its probes answered at most 20 times a second; another asker is
    // answered all the same.
    network.inject(kStranger, kAddressB, build_probe(b.id));
    if (turn % 20 == 0) network.inject(asker, kAddressB, build_probe(b.id));
  });
  test::run_for(both, clock, 100ms);
  EXPECT_EQ(sent(kAddressB, DatagramKind::ProbeReply, kStranger), kProbeRepliesPerAddressPerSecond);
  EXPECT_EQ(sent(kAddressB, DatagramKind::ProbeReply, asker), 10u);
  test::run_for(both, clock, 1s);
  network.inject(kStranger, kAddressB, build_probe(b.id));
  test::run_for(both, clock, 100ms);
  EXPECT_EQ(sent(kAddressB, DatagramKind::ProbeReply, kStranger), kProbeRepliesPerAddressPerSecond + 1);
}

TEST_F(Guard, ALockedOutAddressIsLoggedOncePerLockOut) {
  // The fourth first message counts the third failure; it and all after it are refused.
  for (int i = 0; i < 4; ++i) {
    network.inject(kStranger, kAddressB, test::first_message_to(b, "guess"));
    test::run_for(both, clock, 1s);
  }
  ASSERT_TRUE(b.logged("Incoming connection from 10.1.0.66: wrong password (3x), locked out for 60 s"));
  run_fast(500ms, [&](int) { network.inject(kStranger, kAddressB, build_handshake_init(1, Bytes(108, 0x5A))); });
  auto refusals = [&] {
    return std::ranges::count_if(b.log, [](const std::string& line) {
      return line.starts_with("Incoming connection from 10.1.0.66: refused, locked out for ");
    });
  };
  EXPECT_EQ(refusals(), 1);
  test::run_for(both, clock, 60s);  // the lock-out passes; the next wrong password locks again
  for (int i = 0; i < 2; ++i) {
    network.inject(kStranger, kAddressB, test::first_message_to(b, "guess"));
    test::run_for(both, clock, 1s);
  }
  ASSERT_TRUE(b.logged("Incoming connection from 10.1.0.66: wrong password (4x), locked out for 120 s"));
  run_fast(100ms, [&](int) { network.inject(kStranger, kAddressB, build_handshake_init(1, Bytes(108, 0x5A))); });
  EXPECT_EQ(refusals(), 2);
}

}  // namespace
}  // namespace tavro::net
