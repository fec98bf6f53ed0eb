#pragma once
// Engines on an in-memory network and a manual clock: fixed keys and addresses for a PC and
// its hub, one engine turned by hand, and a PC and hub engine back to back.
#include <chrono>
#include <functional>
#include <vector>

#include "support/manual_clock.h"
#include "wg/constants.h"
#include "wg/engine.h"
#include "wg/support/memory_udp.h"

namespace tavro::wg::test {

constexpr std::uint32_t ipv4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return std::uint32_t(a) << 24 | std::uint32_t(b) << 16 | std::uint32_t(c) << 8 | d;
}

inline constexpr UdpEndpoint kPcEndpoint{ipv4(192, 168, 1, 2), 40000};
inline constexpr UdpEndpoint kHubEndpoint{ipv4(192, 168, 1, 1), 51824};
// Nothing is bound there: an initiation sent to it stays unanswered.
inline constexpr UdpEndpoint kNowhere{ipv4(192, 168, 1, 99), 9};
inline constexpr std::uint32_t kPcAddress = ipv4(10, 10, 0, 2);
inline constexpr std::uint32_t kHubAddress = ipv4(10, 10, 0, 1);

// The PC: 10.10.0.2 in 10.10.0.0/16, its hub at kHubEndpoint.
WireGuardConfig pc_config();
// The hub as a single-peer engine: 10.10.0.1, reaching the PC's 10.10.0.2/32.
WireGuardConfig hub_config();

// The tests' manual clock with the wall-clock time an engine also reads.
class ManualClock : public tavro::testing::ManualClock {
 public:
  std::chrono::system_clock::time_point wall() const;
  EngineClock engine_clock() const;
};

// Wall-clock time that moves with a manual monotonic clock.
EngineClock engine_clock_following(std::function<Instant()> now);

struct TestEngine {
  TestEngine(MemoryUdp& network, EngineClock clock, WireGuardConfig config, const UdpEndpoint& at,
             std::vector<UdpEndpoint> candidates);

  void turn() { run_engine_turn(*engine, buffers); }
  EngineState state() { return engine->state.snapshot(); }
  WireGuardStatus status() { return engine->status->snapshot(); }
  // The datagrams delivered so far, taken off the channel.
  std::vector<TunnelDatagram> received();

  std::shared_ptr<WireGuardEngine> engine;
  Receiver<TunnelDatagram> datagrams;
  ReceiveBuffers buffers;
};

// A PC engine and a hub engine back to back. The hub's own initiations go nowhere unless the
// test gives it the PC as candidate, so by default only the PC initiates.
struct TunnelPair {
  explicit TunnelPair(std::vector<UdpEndpoint> pc_candidates = {kHubEndpoint},
                      std::vector<UdpEndpoint> hub_candidates = {kNowhere});

  // Turns both engines while datagrams wait, then moves the clock on by the step.
  void step(std::chrono::steady_clock::duration by = kReadTimeout);
  void run_for(std::chrono::steady_clock::duration span);
  // Steps until the condition holds or the limit passes; true when it held.
  bool run_until(const std::function<bool()>& done, std::chrono::steady_clock::duration limit);
  // Both sides hold a current session.
  bool established();

  ManualClock clock;
  MemoryUdp network;
  TestEngine hub;
  TestEngine pc;
};

}  // namespace tavro::wg::test
