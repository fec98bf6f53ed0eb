#include "wg/support/test_engines.h"

#include "crypto/test_keys.h"
#include "wg/keys.h"

namespace tavro::wg::test {
namespace {

using tavro::test::key_filled_with;

const crypto::Key32 kPcKey = key_filled_with(0x21);
const crypto::Key32 kHubKey = key_filled_with(0x42);

// Where wall-clock time stands when the manual clock reads its start.
constexpr std::chrono::system_clock::time_point kWallStart{std::chrono::seconds(1'750'000'000)};
constexpr Instant kManualStart = Instant() + std::chrono::hours(1000);

}  // namespace

WireGuardConfig pc_config() {
  WireGuardConfig config;
  config.endpoint = to_string(kHubEndpoint);
  config.allowed_ips = {Ipv4Net{ipv4(10, 10, 0, 0), 16}};
  config.private_key = kPcKey;
  config.peer_public_key = public_key_from_private(kHubKey);
  config.address = kPcAddress;
  return config;
}

WireGuardConfig hub_config() {
  WireGuardConfig config;
  config.endpoint = to_string(kPcEndpoint);
  config.allowed_ips = {Ipv4Net{kPcAddress, 32}};
  config.private_key = kHubKey;
  config.peer_public_key = public_key_from_private(kPcKey);
  config.address = kHubAddress;
  return config;
}

std::chrono::system_clock::time_point ManualClock::wall() const {
  return kWallStart + std::chrono::duration_cast<std::chrono::system_clock::duration>(now() - kManualStart);
}

EngineClock ManualClock::engine_clock() const {
  return engine_clock_following([this] { return now(); });
}

EngineClock engine_clock_following(std::function<Instant()> now) {
  auto wall = [now] {
    return kWallStart + std::chrono::duration_cast<std::chrono::system_clock::duration>(now() - kManualStart);
  };
  return EngineClock{std::move(now), std::move(wall)};
}

TestEngine::TestEngine(MemoryUdp& network, EngineClock clock, WireGuardConfig config, const UdpEndpoint& at,
                       std::vector<UdpEndpoint> candidates)
    : datagrams([&] {
        auto [sender, receiver] = make_channel<TunnelDatagram>();
        engine = make_engine(std::move(config), std::move(candidates), std::move(sender),
                             EngineIo{network.bind(at), std::move(clock), {}});
        return std::move(receiver);
      }()) {}

std::vector<TunnelDatagram> TestEngine::received() {
  std::vector<TunnelDatagram> taken;
  for (;;) {
    auto next = datagrams.try_recv();
    if (!std::holds_alternative<TunnelDatagram>(next)) return taken;
    taken.push_back(std::move(std::get<TunnelDatagram>(next)));
  }
}

TunnelPair::TunnelPair(std::vector<UdpEndpoint> pc_candidates, std::vector<UdpEndpoint> hub_candidates)
    : hub(network, clock.engine_clock(), hub_config(), kHubEndpoint, std::move(hub_candidates)),
      pc(network, clock.engine_clock(), pc_config(), kPcEndpoint, std::move(pc_candidates)) {
  // The hub's first initiation goes to its candidate before it learns of the PC.
  hub.turn();
}

void TunnelPair::step(std::chrono::steady_clock::duration by) {
  // Bounded, so two engines that keep answering each other cannot hang a test.
  for (int round = 0; round < 1000; ++round) {
    pc.turn();
    hub.turn();
    if (!network.has_queued()) break;
  }
  clock.advance(by);
}

void TunnelPair::run_for(std::chrono::steady_clock::duration span) {
  run_until([] { return false; }, span);
}

bool TunnelPair::run_until(const std::function<bool()>& done, std::chrono::steady_clock::duration limit) {
  Instant end = clock.now() + limit;
  while (clock.now() < end) {
    if (done()) return true;
    step();
  }
  return done();
}

bool TunnelPair::established() {
  return pc.state().sessions.current.has_value() && hub.state().sessions.current.has_value();
}

}  // namespace tavro::wg::test
