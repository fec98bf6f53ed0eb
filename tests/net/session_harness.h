#pragma once
// Session states of several test PCs on one in-memory network and one manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/memory_network.h"
#include "net/net_state.h"
#include "net/wire.h"
#include "support/session_status_printer.h"

namespace tavro::net::test {

inline bool is_kind(const SentDatagram& datagram, DatagramKind kind) { return datagram_kind(datagram.bytes) == kind; }

struct TestPeer {
  TestPeer(MemoryNetwork& network, ManualClock& clock, const SocketAddress& address, std::string password,
           std::optional<relay::RelayLink> link = std::nullopt);

  void command(NetCommand command) const { commands->send(std::move(command)); }
  void connect_to(const TestPeer& partner, std::string password) const;
  SessionState shared_state() const { return shared->snapshot(); }
  SessionStatus status() const { return shared_state().status; }
  std::string password() const { return shared_state().password; }
  bool logged(const std::string& line) const;
  std::vector<std::string> received_chat() const;
  const Session* session() const;
  // Closes the command channel, as the window does when it closes.
  void close() { commands.reset(); }

  SocketAddress address;
  std::uint32_t id = 0;
  SessionShared shared;
  std::optional<NetCommandSender> commands;
  std::vector<std::string> log;
  std::vector<InputEvent> injected;
  std::vector<StopFlag> screen_senders;
  std::deque<std::function<void()>> relay_lookups;  // run when the test says
  std::function<std::optional<SocketAddress>(const std::string&)> resolver = [](const std::string&) {
    return std::optional<SocketAddress>();
  };
  std::vector<std::string> resolved;  // what was asked of the resolver
  int repaints = 0;
  std::unique_ptr<NetState> state;
  std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(65536);
  bool running = true;
};

// A first handshake message from a fresh key that claims its own ID and asks for the partner
// with the password: what anyone who knows the partner's ID can send.
crypto::Bytes first_message_to(const TestPeer& partner, const std::string& password);

inline SessionStatus failed(std::string text) { return {SessionStatus::Failed{std::move(text)}}; }
inline SessionStatus idle(std::optional<std::string> reason) { return {SessionStatus::Idle{std::move(reason)}}; }

// One turn of every peer, then the clock moves on by the step.
void step(std::vector<TestPeer*> peers, ManualClock& clock,
          std::chrono::steady_clock::duration by = std::chrono::milliseconds(15));
// Turns until the condition holds or the limit passes; true when it held.
bool run_until(std::vector<TestPeer*> peers, ManualClock& clock, const std::function<bool()>& done,
               std::chrono::steady_clock::duration limit = std::chrono::seconds(30));
void run_for(std::vector<TestPeer*> peers, ManualClock& clock, std::chrono::steady_clock::duration span);

// Two PCs on one in-memory network and one manual clock: a supports, b is asked for.
inline const SocketAddress kAddressA = SocketAddress::v4(ipv4_of(10, 1, 0, 1), 51820);
inline const SocketAddress kAddressB = SocketAddress::v4(ipv4_of(10, 1, 0, 2), 51820);

struct TwoPeers : ::testing::Test {
  ManualClock clock;
  MemoryNetwork network{clock};
  TestPeer a{network, clock, kAddressA, "aaaaaa"};
  TestPeer b{network, clock, kAddressB, "bbbbbb"};
  std::vector<TestPeer*> both{&a, &b};

  // a connects to b with b's password; both sides see the session within 10 s.
  void connect() {
    a.connect_to(b, b.password());
    ASSERT_TRUE(run_until(
        both, clock,
        [&] { return a.status().is<SessionStatus::Controlling>() && b.status().is<SessionStatus::Controlled>(); },
        std::chrono::seconds(10)));
  }
};

}  // namespace tavro::net::test
