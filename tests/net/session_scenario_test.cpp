#include <gtest/gtest.h>

#include <algorithm>

#include "crypto/x25519.h"
#include "identity/id.h"
#include "net/constants.h"
#include "net/handshake_payload.h"
#include "net/inner_messages.h"
#include "net/partner_handshake.h"
#include "net/session_harness.h"
#include "net/wire.h"

namespace tavro::net {
namespace {

using namespace std::chrono_literals;
using test::failed;
using test::idle;
using test::kAddressA;
using test::kAddressB;
using test::ManualClock;
using test::MemoryNetwork;
using test::TestPeer;

const SocketAddress kAddressC = SocketAddress::v4(ipv4_of(10, 1, 0, 3), 51820);

bool is_transport_of_size(const test::SentDatagram& datagram, std::size_t inner_bytes) {
  return datagram_kind(datagram.bytes) == DatagramKind::TransportPacket &&
         datagram.bytes.size() == inner_bytes + kTransportPacketMinBytes;
}

using TwoPcs = test::TwoPeers;

TEST_F(TwoPcs, ProbeHandshakeAndHelloConfirmBothSides) {
  connect();
  EXPECT_EQ(a.shared_state().partner_id, b.id);
  EXPECT_EQ(a.shared_state().partner_addr, kAddressB);
  EXPECT_EQ(b.shared_state().partner_id, a.id);
  EXPECT_EQ(b.shared_state().partner_addr, kAddressA);
  EXPECT_EQ(b.screen_senders.size(), 1u);
  EXPECT_TRUE(a.screen_senders.empty());
  EXPECT_TRUE(b.logged("Incoming connection from 10.1.0.1: checking the password"));
  EXPECT_TRUE(b.logged("Incoming connection from 10.1.0.1: password correct, session started"));
}

TEST_F(TwoPcs, ChatIsDeliveredExactlyOnceOverALossyDuplicatingLink) {
  connect();
  network.faults = {.loss = 0.3, .duplicate = 0.3, .max_delay = 80ms};
  std::vector<std::string> from_a, from_b;
  for (int i = 0; i < 8; ++i) {
    from_a.push_back("a says " + std::to_string(i));
    from_b.push_back("b says " + std::to_string(i));
    a.command({NetCommand::SendChat{from_a.back()}});
    b.command({NetCommand::SendChat{from_b.back()}});
    test::run_for(both, clock, 100ms);
  }
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return a.session()->unacked_chats.empty() && b.session()->unacked_chats.empty(); }, 10s));
  test::run_for(both, clock, 2s);  // late duplicates and re-sends still in flight

  auto sorted = [](std::vector<std::string> lines) {
    std::ranges::sort(lines);
    return lines;
  };
  EXPECT_EQ(sorted(b.received_chat()), sorted(from_a));
  EXPECT_EQ(sorted(a.received_chat()), sorted(from_b));
  EXPECT_EQ(a.shared_state().chat.size(), 16u);
  EXPECT_TRUE(a.status().is<SessionStatus::Controlling>());
}

TEST_F(TwoPcs, KeepalivesOnlyAfterASecondOfSilence) {
  connect();
  network.sent.clear();
  test::run_for(both, clock, 200ms);
  a.command({NetCommand::SendChat{"hi"}});
  network.drop_if = [](const test::SentDatagram&) { return true; };  // no acks: the chat is re-sent
  test::run_for(both, clock, 5s);

  const std::size_t chat_bytes = 5 + 2, keepalive_bytes = 1;
  std::vector<Instant> chats, keepalives;
  for (const auto& datagram : network.sent) {
    if (datagram.from != kAddressA) continue;
    if (is_transport_of_size(datagram, chat_bytes)) chats.push_back(datagram.at);
    if (is_transport_of_size(datagram, keepalive_bytes)) keepalives.push_back(datagram.at);
  }
  ASSERT_GE(chats.size(), 5u);  // re-sent about every half second
  ASSERT_GE(keepalives.size(), 3u);
  // The first keepalive comes more than a second after the chat; re-sends do not delay it.
  EXPECT_GT(keepalives[0] - chats[0], 1s);
  EXPECT_LE(keepalives[0] - chats[0], 1s + 30ms);
  for (std::size_t i = 1; i < keepalives.size(); ++i) {
    EXPECT_GT(keepalives[i] - keepalives[i - 1], 1s);
    EXPECT_LE(keepalives[i] - keepalives[i - 1], 1s + 30ms);
  }
  for (std::size_t i = 1; i < chats.size(); ++i) EXPECT_GT(chats[i] - chats[i - 1], 500ms);
}

TEST_F(TwoPcs, ByeFromEitherSideEndsBoth) {
  for (bool supporter_ends : {true, false}) {
    connect();
    std::string password = b.password();
    (supporter_ends ? a : b).command({NetCommand::Disconnect{}});
    ASSERT_TRUE(test::run_until(
        both, clock, [&] { return !a.session() && !b.session(); }, 2s));
    TestPeer& ender = supporter_ends ? a : b;
    TestPeer& other = supporter_ends ? b : a;
    EXPECT_EQ(ender.status(), idle("Disconnected"));
    EXPECT_EQ(other.status(), idle("The partner ended the session"));
    EXPECT_NE(b.password(), password);  // the controlled PC makes a new one
    EXPECT_TRUE(b.logged("Session ended: made a new password"));
    EXPECT_EQ(a.password(), "aaaaaa");
    EXPECT_TRUE(b.screen_senders.back()->load());
    EXPECT_EQ(a.shared_state().partner_id, b.id);  // kept after the end
    EXPECT_FALSE(a.shared_state().partner_addr);
    b.command({NetCommand::Disconnect{}});  // while idle: nothing changes
    test::run_for(both, clock, 100ms);
    EXPECT_EQ(other.status(), idle("The partner ended the session"));
  }
}

TEST_F(TwoPcs, SilenceOverTwelveSecondsIsALostConnection) {
  connect();
  network.drop_if = [](const test::SentDatagram& d) { return d.from == kAddressB; };
  test::run_for(both, clock, 11900ms);
  EXPECT_TRUE(a.status().is<SessionStatus::Controlling>());
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return !a.session(); }, 500ms));
  EXPECT_EQ(a.status(), idle("Connection lost"));
}

TEST_F(TwoPcs, ClosingTheCommandChannelSendsByeAndEndsTheLoop) {
  connect();
  a.close();
  test::run_for(both, clock, 200ms);
  EXPECT_FALSE(a.running);
  EXPECT_EQ(b.status(), idle("The partner ended the session"));
}

TEST_F(TwoPcs, InputReachesTheControlledSideOnlyWhileAllowed) {
  connect();
  InputEvent move{InputEvent::PointerMove{0.25f, 0.75f}};
  InputEvent key{InputEvent::Key{0x2E, true}};
  a.command({NetCommand::Input{move}});
  b.command({NetCommand::Input{key}});  // the controlled side does not send input
  test::run_for(both, clock, 100ms);
  ASSERT_EQ(b.injected.size(), 1u);
  EXPECT_EQ(b.injected[0], move);
  EXPECT_TRUE(a.injected.empty());

  b.shared->with([](SessionState& s) { s.allow_input = false; });
  a.command({NetCommand::Input{key}});
  test::run_for(both, clock, 100ms);
  EXPECT_EQ(b.injected.size(), 1u);
}

namespace held {
InputEvent key(std::uint16_t vk, bool pressed) { return {InputEvent::Key{vk, pressed}}; }
InputEvent button(std::uint8_t number, bool pressed) { return {InputEvent::Button{number, pressed}}; }
}  // namespace held

TEST_F(TwoPcs, ARepeatedPressOfAHeldKeyIsLeftToTheDesktopsOwnRepeat) {
  connect();
  for (const InputEvent& event : {held::key(0x41, true), held::key(0x41, true), held::key(0x41, true),
                                  held::key(0x41, false), held::key(0x41, true)}) {
    a.command({NetCommand::Input{event}});
  }
  test::run_for(both, clock, 300ms);  // the partner takes one datagram a turn, copies included
  EXPECT_EQ(b.injected,
            (std::vector<InputEvent>{held::key(0x41, true), held::key(0x41, false), held::key(0x41, true)}));
}

TEST_F(TwoPcs, WhatThePartnerHoldsDownIsReleasedWhenInputIsSwitchedOffOrTheSessionEnds) {
  connect();
  for (const InputEvent& event : {held::key(0x11, true), held::key(0x43, true), held::button(0, true)}) {
    a.command({NetCommand::Input{event}});
  }
  test::run_for(both, clock, 300ms);
  ASSERT_EQ(b.injected.size(), 3u);
  b.shared->with([](SessionState& s) { s.allow_input = false; });
  test::step(both, clock);
  // Keys in the reverse order of their presses, then the buttons.
  EXPECT_EQ(std::vector<InputEvent>(b.injected.begin() + 3, b.injected.end()),
            (std::vector<InputEvent>{held::key(0x43, false), held::key(0x11, false), held::button(0, false)}));

  b.shared->with([](SessionState& s) { s.allow_input = true; });
  a.command({NetCommand::Input{held::key(0x10, true)}});
  a.command({NetCommand::Input{held::button(2, true)}});
  test::run_for(both, clock, 300ms);
  b.injected.clear();
  a.command({NetCommand::Disconnect{}});
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return !b.session(); }, 1s));
  EXPECT_EQ(b.injected, (std::vector<InputEvent>{held::key(0x10, false), held::button(2, false)}));
  b.injected.clear();
  test::run_for(both, clock, 100ms);
  EXPECT_TRUE(b.injected.empty());  // released once
}

TEST_F(TwoPcs, SendChatWithoutASessionGoesNowhere) {
  a.command({NetCommand::SendChat{"nobody"}});
  test::run_for(both, clock, 100ms);
  EXPECT_TRUE(a.shared_state().chat.empty());
  EXPECT_TRUE(network.sent.empty());
}

TEST_F(TwoPcs, ConnectToTheOwnIdFailsAtOnce) {
  a.command({NetCommand::Connect{a.id, "x", std::nullopt}});
  test::run_for(both, clock, 100ms);
  EXPECT_EQ(a.status(), failed("That is this computer's own ID"));
  EXPECT_TRUE(network.sent.empty());
}

TEST_F(TwoPcs, UnansweredSearchFailsAfterSixSeconds) {
  a.command({NetCommand::Connect{123456789, "x", std::nullopt}});
  test::run_for(both, clock, 5900ms);
  EXPECT_TRUE(a.status().is<SessionStatus::Searching>());
  // Without a local address a set is the four probe ports at 255.255.255.255 and 127.0.0.1.
  auto probes = std::ranges::count_if(network.sent, [](const auto& d) { return d.from == kAddressA; });
  EXPECT_EQ(probes % 8, 0);
  EXPECT_GE(probes / 8, 13);  // a set every 400 ms and a little more
  test::run_for(both, clock, 200ms);
  EXPECT_EQ(a.status(), failed("Partner not found. Check the ID, or type their address."));
}

TEST_F(TwoPcs, WrongPasswordFailsOnTheSupporterAndIsCountedOnThePartner) {
  a.connect_to(b, "wrong1");
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return a.status().is<SessionStatus::Failed>(); }, 5s));
  EXPECT_EQ(a.status(), failed("Wrong password"));
  EXPECT_TRUE(b.status().is<SessionStatus::Idle>());
  test::run_for(both, clock, 6100ms);
  EXPECT_FALSE(b.session());
  EXPECT_TRUE(b.logged("Incoming connection from 10.1.0.1: wrong password (1x)"));
  EXPECT_EQ(b.password(), "bbbbbb");
  EXPECT_TRUE(b.status().is<SessionStatus::Idle>());  // the partner's user sees nothing else
}

// Anyone who knows the ID can send first messages; none of them may change the password that
// the partner's user reads out to the supporter.
TEST_F(TwoPcs, ForgedAndWrongFirstMessagesNeverChangeThePassword) {
  const SocketAddress guesser = SocketAddress::v4(ipv4_of(10, 1, 0, 66), 40000);
  network.bind(guesser);
  int refusals = 0;
  // Over four minutes, every ten seconds two wrong passwords 2 s apart: the second replaces
  // the first one's unconfirmed session, and itself times out, into and through lock-outs.
  // Garbage in the supporter's name comes in between.
  for (int second = 0; second < 240; ++second) {
    if (second % 10 == 0 || second % 10 == 2) {
      network.inject(guesser, kAddressB, test::first_message_to(b, "wrong" + std::to_string(second)));
    }
    if (second % 2 == 1) network.inject(kAddressA, kAddressB, build_handshake_init(second, Bytes(108, 0x5A)));
    for (int turn = 0; turn < 4; ++turn) {
      test::step(both, clock, 250ms);
      ASSERT_EQ(b.password(), "bbbbbb") << second;
    }
  }
  for (const std::string& line : b.log) refusals += line.starts_with("Incoming connection from 10.1.0.66: refused");
  EXPECT_TRUE(b.logged("Incoming connection from 10.1.0.66: wrong password (4x), locked out for 120 s"));
  EXPECT_GE(refusals, 2);  // lock-outs were reached and refused
  EXPECT_TRUE(std::ranges::none_of(b.log, [](const std::string& line) { return line.find("10.1.0.1") != line.npos; }));

  a.connect_to(b, "bbbbbb");
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return b.status().is<SessionStatus::Controlled>(); }, 5s));
  EXPECT_TRUE(a.status().is<SessionStatus::Controlling>());
}

// The UI makes a new password by writing it into the shared record; the next first message
// is answered with it.
TEST_F(TwoPcs, ANewPasswordFromTheUiHoldsForTheNextFirstMessage) {
  b.shared->with([](SessionState& shared) { shared.password = "cccccc"; });
  a.connect_to(b, "bbbbbb");
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return a.status().is<SessionStatus::Failed>(); }, 5s));
  EXPECT_EQ(a.status(), failed("Wrong password"));
  a.connect_to(b, "cccccc");
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return b.status().is<SessionStatus::Controlled>(); }, 5s));
}

// Each attempt runs until the partner has counted it (its unconfirmed session is dropped).
void wrong_attempt(TestPeer& a, TestPeer& b, std::vector<TestPeer*> both, ManualClock& clock) {
  a.connect_to(b, "wrong1");
  test::run_for(both, clock, 7s);
}

TEST_F(TwoPcs, LockOutFromTheThirdWrongPasswordAndItsEscalation) {
  wrong_attempt(a, b, both, clock);
  wrong_attempt(a, b, both, clock);
  EXPECT_TRUE(b.logged("Incoming connection from 10.1.0.1: wrong password (2x)"));
  wrong_attempt(a, b, both, clock);
  EXPECT_TRUE(b.logged("Incoming connection from 10.1.0.1: wrong password (3x), locked out for 60 s"));

  // Locked: the first handshake message is refused, so the supporter hears nothing.
  a.connect_to(b, b.password());
  test::run_for(both, clock, 7s);
  EXPECT_EQ(a.status(), failed("The partner did not answer the handshake"));
  EXPECT_TRUE(std::ranges::any_of(b.log, [](const std::string& line) {
    return line.starts_with("Incoming connection from 10.1.0.1: refused, locked out for ") && line.ends_with(" s more");
  }));
  EXPECT_FALSE(b.logged("Incoming connection from 10.1.0.1: wrong password (4x)"));

  // After the lock-out the count stays: the next failure locks for twice as long.
  test::run_for(both, clock, 55s);
  wrong_attempt(a, b, both, clock);
  EXPECT_TRUE(b.logged("Incoming connection from 10.1.0.1: wrong password (4x), locked out for 120 s"));

  // Another address is not locked.
  TestPeer c{network, clock, kAddressC, "cccccc"};
  c.connect_to(b, b.password());
  ASSERT_TRUE(test::run_until(
      {&a, &b, &c}, clock, [&] { return c.status().is<SessionStatus::Controlling>(); }, 5s));
}

TEST_F(TwoPcs, ReplacingAnUnconfirmedSessionCountsAFailure) {
  // Each new first handshake message drops the unconfirmed session before it.
  for (int i = 1; i <= 2; ++i) {
    a.connect_to(b, "wrong1");
    test::run_for(both, clock, 1s);
    EXPECT_EQ(a.status(), failed("Wrong password"));
  }
  EXPECT_TRUE(b.logged("Incoming connection from 10.1.0.1: wrong password (1x)"));
  EXPECT_FALSE(b.logged("Incoming connection from 10.1.0.1: wrong password (2x)"));
  ASSERT_TRUE(b.session());
  EXPECT_FALSE(b.session()->confirmed);
}

TEST_F(TwoPcs, ConfirmedSessionClearsTheCount) {
  wrong_attempt(a, b, both, clock);
  wrong_attempt(a, b, both, clock);
  a.connect_to(b, b.password());
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return b.status().is<SessionStatus::Controlled>(); }, 5s));
  a.command({NetCommand::Disconnect{}});
  test::run_for(both, clock, 100ms);
  wrong_attempt(a, b, both, clock);
  EXPECT_EQ(std::ranges::count(b.log, "Incoming connection from 10.1.0.1: wrong password (1x)"), 2);
}

TEST_F(TwoPcs, BusyPartnerAnswersProbesButNoNewHandshake) {
  connect();
  TestPeer c{network, clock, kAddressC, "cccccc"};
  std::vector<TestPeer*> three{&a, &b, &c};
  c.connect_to(b, b.password());
  ASSERT_TRUE(test::run_until(
      three, clock, [&] { return c.status().is<SessionStatus::Failed>(); }, 15s));
  EXPECT_EQ(c.status(), failed("The partner did not answer the handshake"));
  EXPECT_TRUE(b.status().is<SessionStatus::Controlled>());
  EXPECT_TRUE(a.status().is<SessionStatus::Controlling>());
  EXPECT_EQ(b.shared_state().partner_addr, kAddressA);
}

TEST_F(TwoPcs, ForgedFirstHandshakeMessageChangesNothing) {
  // An unconfirmed incoming session: the supporter's transport packets never arrive.
  network.drop_if = [](const test::SentDatagram& d) {
    return d.from == kAddressA && datagram_kind(d.bytes) == DatagramKind::TransportPacket;
  };
  a.connect_to(b, "bbbbbb");
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return b.session() != nullptr; }, 5s));
  std::string password = b.password();

  // Garbage with a first handshake message's header, and a well-formed message whose claimed
  // ID does not belong to its key.
  Bytes garbage = build_handshake_init(7, Bytes(108, 0x5A));
  auto forger = crypto::generate_keypair();
  auto handshake = start_initiator_handshake(forger->private_key, b.state->identity.public_key, crypto::Key32());
  Bytes claim = build_init_payload({.own_id = a.id, .target_id = b.id});
  Bytes lying = build_handshake_init(8, *write_handshake_message(*handshake, claim));
  for (const Bytes& forged : {garbage, lying}) network.inject(kAddressC, kAddressB, forged);
  test::run_for(both, clock, 100ms);

  ASSERT_TRUE(b.session());
  EXPECT_FALSE(b.session()->confirmed);
  EXPECT_EQ(b.session()->sender->peer(), kAddressA);
  EXPECT_EQ(b.password(), password);
  EXPECT_TRUE(b.state->wrong_passwords.empty());
  EXPECT_FALSE(b.logged("Incoming connection from 10.1.0.3: checking the password"));
  EXPECT_TRUE(std::ranges::none_of(network.sent, [](const auto& d) { return d.to == kAddressC; }));
}

}  // namespace
}  // namespace tavro::net

namespace tavro::net {
namespace {

using namespace std::chrono_literals;
using test::failed;

struct TypedAddress : ::testing::Test {
  test::ManualClock clock;
  test::MemoryNetwork network{clock};
  test::TestPeer a{network, clock, SocketAddress::v4(ipv4_of(10, 1, 0, 1), 51820), "aaaaaa"};
  test::TestPeer b{network, clock, SocketAddress::v4(ipv4_of(10, 1, 0, 2), 51821), "bbbbbb"};

  void connect(std::string address) {
    a.command({NetCommand::Connect{b.id, b.password(), std::move(address)}});
    test::step({&a, &b}, clock);
  }
};

TEST_F(TypedAddress, WithoutAPortTheDefaultOneIsUsedAndOnlyItIsProbed) {
  a.resolver = [](const std::string&) { return SocketAddress::v4(ipv4_of(10, 1, 0, 2), 51821); };
  connect("  pc-b.example  ");
  EXPECT_EQ(a.resolved, std::vector<std::string>{"pc-b.example:51820"});
  ASSERT_TRUE(test::run_until(
      {&a, &b}, clock, [&] { return a.status().is<SessionStatus::Controlling>(); }, 2s));
  for (const auto& sent : network.sent) {
    if (sent.from == a.address && datagram_kind(sent.bytes) == DatagramKind::Probe) {
      EXPECT_EQ(sent.to, b.address);
    }
  }
}

TEST_F(TypedAddress, WithAPortItIsResolvedAsTyped) {
  connect("10.1.0.2:51821");
  EXPECT_EQ(a.resolved, std::vector<std::string>{"10.1.0.2:51821"});
}

TEST_F(TypedAddress, APortNotInDigitsOrOutOfRangeIsNotUnderstood) {
  a.resolver = [](const std::string&) { return SocketAddress::v4(ipv4_of(10, 1, 0, 2), 51821); };
  for (std::string typed : {"127.0.0.1:70000", "host:", "host:http", "host:+5", "host:0"}) {
    connect(" " + typed);
    EXPECT_EQ(a.status(), failed("Can't understand the address \"" + typed + "\""));
  }
  EXPECT_TRUE(a.resolved.empty());  // nothing was looked up, service names neither
  EXPECT_TRUE(network.sent.empty());
}

TEST_F(TypedAddress, NoIpv4ResultFailsWithTheTrimmedText) {
  connect(" fe80::1 ");
  EXPECT_EQ(a.status(), failed("Can't understand the address \"fe80::1\""));
  a.resolver = [](const std::string&) {
    SocketAddress v6{.ip = {.is_v6 = true}, .port = 51820};
    return std::optional(v6);
  };
  connect("only-v6");
  EXPECT_EQ(a.status(), failed("Can't understand the address \"only-v6\""));
  EXPECT_TRUE(network.sent.empty());
}

TEST_F(TypedAddress, AnAddressInTheRelayNetworkFallsBackToTheIdSearch) {
  a.resolver = [](const std::string&) { return SocketAddress::v4(ipv4_of(10, 10, 4, 4), 51820); };
  connect("10.10.4.4");
  EXPECT_TRUE(a.status().is<SessionStatus::Searching>());
  EXPECT_TRUE(std::ranges::any_of(
      network.sent, [](const auto& d) { return d.to == SocketAddress::v4(ipv4_of(255, 255, 255, 255), 51820); }));
  EXPECT_TRUE(std::ranges::none_of(network.sent,
                                   [](const auto& d) { return d.to.ip == IpAddress::v4(ipv4_of(10, 10, 4, 4)); }));
}

struct ChatBounds : test::TwoPeers {
  void SetUp() override {
    a.connect_to(b, b.password());
    ASSERT_TRUE(test::run_until(
        both, clock, [&] { return b.status().is<SessionStatus::Controlled>(); }, 2s));
  }
  std::size_t chats_sent_by_a() const {
    return std::ranges::count_if(network.sent, [](const auto& d) {
      return d.from == test::kAddressA && datagram_kind(d.bytes) == DatagramKind::TransportPacket &&
             d.bytes.size() > kTransportPacketMinBytes + 100;
    });
  }
};

TEST_F(ChatBounds, OverlongReceivedChatIsDroppedAndTheLogKeepsTheLastThousandLines) {
  // Sent past the sending side's own bound, as another program could.
  send_transport(*a.session()->sender, build_chat_message(90, std::string(kMaxChatTextBytes + 1, 'x')));
  send_transport(*a.session()->sender, build_chat_message(91, std::string(kMaxChatTextBytes, 'y')));
  test::run_for(both, clock, 300ms);
  ASSERT_EQ(b.received_chat().size(), 1u);
  EXPECT_EQ(b.received_chat()[0][0], 'y');
  for (int i = 0; i < 1005; ++i) a.command({NetCommand::SendChat{std::to_string(i)}});
  test::run_for(both, clock, 100ms);
  auto chat = a.shared_state().chat;
  ASSERT_EQ(chat.size(), kMaxChatLogLines);
  EXPECT_EQ(chat.back().text, "1004");
}

TEST_F(ChatBounds, AChatOverTheSendingBoundIsDroppedWithALogLine) {
  network.sent.clear();
  a.command({NetCommand::SendChat{std::string(kMaxSentChatTextBytes + 1, 'x')}});
  test::run_for(both, clock, 3s);  // time for re-sends, were it kept
  EXPECT_TRUE(a.shared_state().chat.empty());
  EXPECT_TRUE(b.received_chat().empty());
  EXPECT_EQ(chats_sent_by_a(), 0u);
  EXPECT_TRUE(a.logged("Chat message not sent: 1356 bytes, more than 1355"));
  EXPECT_TRUE(a.session()->unacked_chats.empty());

  // "ä" is two bytes: the bound is on UTF-8 bytes, and a text at the bound goes out.
  std::string at_bound = std::string(kMaxSentChatTextBytes - 2, 'y') + "\xC3\xA4";
  a.command({NetCommand::SendChat{at_bound}});
  test::run_for(both, clock, 300ms);
  EXPECT_EQ(b.received_chat(), std::vector<std::string>{at_bound});
  EXPECT_EQ(chats_sent_by_a(), 1u);
}

}  // namespace
}  // namespace tavro::net
