// Two session states over an in-memory link that loses, holds back and cuts datagrams: input,
// chat and the handshake still do what the user meant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <ranges>
#include <string>
#include <vector>

#include "net/constants.h"
#include "net/inner_messages.h"
#include "net/input_event_helpers.h"
#include "net/session_harness.h"
#include "net/wire.h"

namespace tavro::net {
namespace {

using namespace std::chrono_literals;
using namespace events;
using test::kAddressA;
using test::kAddressB;
using test::SentDatagram;

constexpr std::uint16_t kShift = 0x10;

struct LossyLink : test::TwoPeers {
  // Turns of 1 ms: the real loop takes its next datagram at once when one waits, where the
  // harness's 15 ms turns would queue up the copies.
  void run_fine(std::chrono::milliseconds span) {
    for (auto end = clock.now() + span; clock.now() < end;) test::step(both, clock, 1ms);
  }
  void input(const InputEvent& event) { a.command({NetCommand::Input{event}}); }

  // The inner message of a datagram the supporter sent in the session, as the partner reads it.
  std::optional<Bytes> from_supporter(const SentDatagram& datagram) const {
    auto packet = parse_transport_packet(datagram.bytes);
    if (datagram.from != kAddressA || !packet || !b.session()) return std::nullopt;
    return b.session()->sender->transport().open_packet(*packet);
  }
  bool is_input(const SentDatagram& datagram, const InputEvent& event) const {
    return from_supporter(datagram) == build_input_message(event);
  }
  std::vector<Instant> keepalives_from_supporter() const {
    std::vector<Instant> at;
    for (const SentDatagram& datagram : network.sent) {
      if (from_supporter(datagram) == build_keepalive_message()) at.push_back(datagram.at);
    }
    return at;
  }
  std::size_t sent(const SocketAddress& from, DatagramKind kind) const {
    return std::ranges::count_if(network.sent,
                                 [&](const SentDatagram& d) { return d.from == from && test::is_kind(d, kind); });
  }
};

// The text that key presses make on the desktop, Shift as held at each letter.
std::string typed_text(const std::vector<InputEvent>& events) {
  std::string text;
  bool shift = false;
  for (const InputEvent& event : events) {
    const auto* k = std::get_if<InputEvent::Key>(&event.action);
    if (!k) continue;
    if (k->vk == kShift) {
      shift = k->pressed;
    } else if (k->pressed) {
      text += static_cast<char>(shift ? k->vk : k->vk + ('a' - 'A'));
    }
  }
  return text;
}

// The longest run of characters both texts hold in the same order, by the given equality.
template <class Same>
std::size_t common_subsequence(const std::string& x, const std::string& y, Same same) {
  std::vector<std::vector<std::size_t>> length(x.size() + 1, std::vector<std::size_t>(y.size() + 1, 0));
  for (std::size_t i = 1; i <= x.size(); ++i) {
    for (std::size_t j = 1; j <= y.size(); ++j) {
      length[i][j] = same(x[i - 1], y[j - 1]) ? length[i - 1][j - 1] + 1 : std::max(length[i - 1][j], length[i][j - 1]);
    }
  }
  return length[x.size()][y.size()];
}

TEST_F(LossyLink, TypedTextAndClicksArriveOnceAtTenPercentLoss) {
  connect();
  network.faults = {.loss = 0.1};
  std::vector<InputEvent> made;
  auto make = [&](const InputEvent& event, std::chrono::milliseconds then) {
    input(event);
    made.push_back(event);
    run_fine(then);
  };
  for (int i = 0; i < 200; ++i) {
    bool shifted = i % 7 == 0;
    auto letter = static_cast<std::uint16_t>('A' + (i * 5) % 26);
    if (shifted) make(key(kShift, true), 20ms);
    make(key(letter, true), i % 2 ? 10ms : 60ms);  // keys held shorter and longer than the copies' spacing
    make(key(letter, false), 20ms);
    if (shifted) make(key(kShift, false), 20ms);
  }
  int clicks = 30;
  for (int i = 0; i < clicks; ++i) {
    make(pointer_move(0.2f + 0.01f * static_cast<float>(i), 0.5f), 10ms);
    make(button(0, true), 30ms);
    make(pointer_move(0.3f + 0.01f * static_cast<float>(i), 0.6f), 10ms);
    make(button(0, false), 40ms);
  }
  run_fine(4s);

  std::string meant = typed_text(made), got = typed_text(b.injected);
  // A letter in the wrong case did not arrive as typed (lost); doubled is what came too often.
  std::size_t as_typed = common_subsequence(meant, got, std::equal_to<char>());
  std::size_t in_any_case =
      common_subsequence(meant, got, [](char x, char y) { return std::tolower(x) == std::tolower(y); });
  EXPECT_LE(meant.size() - as_typed, 2u) << "lost; meant " << meant << "\ngot " << got;
  EXPECT_EQ(got.size(), in_any_case) << "doubled; meant " << meant << "\ngot " << got;
  // A click whose copies were all lost is a lost press and its release; none is doubled.
  auto presses = std::ranges::count(b.injected, button(0, true)),
       releases = std::ranges::count(b.injected, button(0, false));
  EXPECT_GE(presses, clicks - 1);
  EXPECT_EQ(presses, releases);
  EXPECT_TRUE(b.state->held_input.empty());
}

TEST_F(LossyLink, ALostShiftReleaseDoesNotMakeTheNextLettersCapitals) {
  connect();
  // Shift's release and its early copies are all lost; the late ones would come only after the
  // next letters.
  network.drop_if = [&, until = clock.now() + 100ms](const SentDatagram& d) {
    return d.at < until && is_input(d, key(kShift, false));
  };
  std::vector<std::pair<InputEvent, std::chrono::milliseconds>> made = {
      {key(kShift, true), 5ms}, {key('A', true), 10ms},  {key('A', false), 10ms}, {key(kShift, false), 80ms},
      {key('B', true), 10ms},   {key('B', false), 20ms}, {key('C', true), 10ms},  {key('C', false), 4s}};
  for (const auto& [event, then] : made) {
    input(event);
    run_fine(then);
  }
  EXPECT_EQ(typed_text(b.injected), "Abc");
  EXPECT_TRUE(b.state->held_input.empty());
}

TEST_F(LossyLink, ACopyHeldBackBehindALaterEventDoesNotUndoIt) {
  struct Case {
    std::string name;
    InputEvent held_back;  // its first send comes only after the later one
    InputEvent later;
    std::vector<InputEvent> injected;
  };
  const std::vector<Case> cases = {
      {"a press behind its release", key(0x41, true), key(0x41, false), {key(0x41, true), key(0x41, false)}},
      {"a move behind a later move", pointer_move(0.1f, 0.1f), pointer_move(0.9f, 0.9f), {pointer_move(0.9f, 0.9f)}},
  };
  for (const Case& c : cases) {
    connect();
    b.injected.clear();
    std::optional<SentDatagram> held_back;
    network.drop_if = [&](const SentDatagram& d) {
      if (held_back || !is_input(d, c.held_back)) return false;
      held_back = d;
      return true;
    };
    input(c.held_back);
    run_fine(5ms);
    input(c.later);
    run_fine(100ms);
    ASSERT_TRUE(held_back) << c.name;
    network.drop_if = nullptr;
    network.inject(held_back->from, held_back->to, held_back->bytes);
    run_fine(4s);
    EXPECT_EQ(b.injected, c.injected) << c.name;
    EXPECT_TRUE(b.state->held_input.empty()) << c.name;
    a.command({NetCommand::Disconnect{}});
    ASSERT_TRUE(test::run_until(
        both, clock, [&] { return !a.session() && !b.session(); }, 2s));
  }
}

TEST_F(LossyLink, ThePartnerLetsGoOfWhatIsHeldAfterTwoSecondsOfSilence) {
  connect();
  input(key(kShift, true));
  input(button(0, true));
  run_fine(300ms);
  ASSERT_EQ(b.injected, (std::vector<InputEvent>{key(kShift, true), button(0, true)}));

  Instant last_heard =
      std::ranges::max(network.sent | std::views::filter([](const SentDatagram& d) { return d.from == kAddressA; }) |
                       std::views::transform(&SentDatagram::at));
  network.drop_if = [](const SentDatagram& d) { return d.from == kAddressA || d.to == kAddressA; };  // a cut
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return b.injected.size() == 4; }, 3s));
  EXPECT_EQ(b.injected,
            (std::vector<InputEvent>{key(kShift, true), button(0, true), key(kShift, false), button(0, false)}));
  // 15 ms turns: let go within a turn of the two seconds, not before.
  EXPECT_GT(clock.now() - last_heard, kReleaseHeldInputAfterSilence);
  EXPECT_LE(clock.now() - last_heard, kReleaseHeldInputAfterSilence + 30ms);

  // Released during the cut: whatever copies come after it finds nothing to release.
  input(key(kShift, false));
  input(button(0, false));
  run_fine(2s);
  network.drop_if = nullptr;
  run_fine(4s);
  EXPECT_EQ(b.injected.size(), 4u);
  EXPECT_TRUE(b.status().is<SessionStatus::Controlled>());
  EXPECT_TRUE(a.status().is<SessionStatus::Controlling>());
}

TEST_F(LossyLink, WhileAButtonIsHeldOneLostKeepaliveDoesNotLetGo) {
  connect();
  input(button(0, true));
  run_fine(100ms);
  network.sent.clear();
  bool lost_one = false;
  network.drop_if = [&](const SentDatagram& d) {
    if (lost_one || from_supporter(d) != build_keepalive_message()) return false;
    lost_one = true;
    return true;
  };
  run_fine(5s);
  ASSERT_TRUE(lost_one);
  EXPECT_EQ(b.injected, std::vector<InputEvent>{button(0, true)});
  std::vector<Instant> held = keepalives_from_supporter();
  ASSERT_GE(held.size(), 8u);
  for (std::size_t i = 1; i < held.size(); ++i) EXPECT_LE(held[i] - held[i - 1], kKeepaliveWhileHoldingAfter + 2ms);

  // Up again: once a second.
  input(button(0, false));
  run_fine(4s);
  network.sent.clear();
  run_fine(5s);
  std::vector<Instant> up = keepalives_from_supporter();
  ASSERT_GE(up.size(), 4u);
  for (std::size_t i = 1; i < up.size(); ++i) EXPECT_GT(up[i] - up[i - 1], kKeepaliveAfter);
}

TEST_F(LossyLink, AChatWhoseFirstCopyWasLostShowsBeforeTheNextOne) {
  connect();
  bool lost_one = false;
  network.drop_if = [&](const SentDatagram& d) {
    auto packet = parse_transport_packet(d.bytes);
    if (lost_one || d.from != kAddressB || !packet) return false;
    auto inner = a.session()->sender->transport().open_packet(*packet);
    if (!inner || inner_kind(*inner) != InnerKind::Chat) return false;
    lost_one = true;
    return true;
  };
  b.command({NetCommand::SendChat{"one"}});
  run_fine(100ms);
  b.command({NetCommand::SendChat{"two"}});
  run_fine(100ms);
  ASSERT_EQ(a.received_chat(), std::vector<std::string>{"two"});
  run_fine(1s);
  EXPECT_EQ(a.received_chat(), (std::vector<std::string>{"one", "two"}));
}

TEST_F(LossyLink, ALostHandshakeAnswerIsMadeGoodByACopyOfTheFirstMessage) {
  for (DatagramKind lost : {DatagramKind::HandshakeInit, DatagramKind::HandshakeResponse}) {
    network.sent.clear();
    bool lost_one = false;
    network.drop_if = [&](const SentDatagram& d) {
      if (lost_one || !test::is_kind(d, lost)) return false;
      lost_one = true;
      return true;
    };
    connect();
    EXPECT_TRUE(lost_one);
    EXPECT_EQ(sent(kAddressA, DatagramKind::HandshakeInit), 2u);
    std::vector<Bytes> inits, responses;
    for (const SentDatagram& d : network.sent) {
      if (test::is_kind(d, DatagramKind::HandshakeInit)) inits.push_back(d.bytes);
      if (test::is_kind(d, DatagramKind::HandshakeResponse)) responses.push_back(d.bytes);
    }
    EXPECT_EQ(inits.front(), inits.back());  // byte for byte
    EXPECT_EQ(std::ranges::count(responses, responses.front()), std::ssize(responses));
    EXPECT_TRUE(b.state->wrong_passwords.empty());
    EXPECT_FALSE(std::ranges::any_of(
        b.log, [](const std::string& line) { return line.find("wrong password") != std::string::npos; }));
    a.command({NetCommand::Disconnect{}});
    ASSERT_TRUE(test::run_until(
        both, clock, [&] { return !a.session() && !b.session(); }, 2s));
  }
}

TEST_F(LossyLink, UnansweredTheFirstMessageGoesEverySecondUntilTheDeadline) {
  network.drop_if = [](const SentDatagram& d) { return test::is_kind(d, DatagramKind::HandshakeResponse); };
  a.connect_to(b, b.password());
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return a.status().is<SessionStatus::Failed>(); }, 10s));
  EXPECT_EQ(a.status(), test::failed("The partner did not answer the handshake"));
  std::vector<Instant> inits;
  for (const SentDatagram& d : network.sent) {
    if (d.from == kAddressA && test::is_kind(d, DatagramKind::HandshakeInit)) inits.push_back(d.at);
  }
  ASSERT_EQ(inits.size(), 6u);
  for (std::size_t i = 1; i < inits.size(); ++i) {
    EXPECT_GT(inits[i] - inits[i - 1], kHandshakeInitRepeatAfter);
    EXPECT_LE(inits[i] - inits[i - 1], kHandshakeInitRepeatAfter + 15ms);
  }
  // One attempt, so one failure for the supporter's address when it ends unconfirmed.
  test::run_for(both, clock, 2s);
  EXPECT_EQ(b.state->wrong_passwords.at(kAddressA.ip).failures, 1u);
}

TEST_F(LossyLink, ALostHelloDoesNotKeepThePartnerWaiting) {
  bool lost_one = false;
  network.drop_if = [&](const SentDatagram& d) {
    if (lost_one || from_supporter(d) != build_hello_message()) return false;
    lost_one = true;
    return true;
  };
  a.connect_to(b, b.password());
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return a.status().is<SessionStatus::Controlling>(); }, 5s));
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return b.status().is<SessionStatus::Controlled>(); }, 100ms));
  EXPECT_TRUE(lost_one);
}

TEST_F(LossyLink, TheFirstConnectSucceedsAtTenPercentLoss) {
  network.faults = {.loss = 0.1, .max_delay = 60ms};
  for (int attempt = 0; attempt < 30; ++attempt) {
    a.connect_to(b, b.password());
    ASSERT_TRUE(test::run_until(
        both, clock,
        [&] {
          return a.status().is<SessionStatus::Failed>() ||
                 (a.status().is<SessionStatus::Controlling>() && b.status().is<SessionStatus::Controlled>());
        },
        20s))
        << attempt;
    ASSERT_FALSE(a.status().is<SessionStatus::Failed>()) << attempt;
    a.command({NetCommand::Disconnect{}});
    ASSERT_TRUE(test::run_until(
        both, clock, [&] { return !a.session() && !b.session(); }, 15s));
  }
  EXPECT_TRUE(b.state->wrong_passwords.empty());
}

}  // namespace
}  // namespace tavro::net
