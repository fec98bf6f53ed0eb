#include "wg/support/memory_relay_hub.h"

#include "wg/ipv4.h"
#include "wg/keys.h"
#include "wg/receive.h"
#include "wg/send.h"
#include "wg/timers.h"
#include "wg/tunnel_ipv4.h"

namespace tavro::wg::test {
namespace {

constexpr std::uint16_t kFirstMemberPort = 40000;

}  // namespace

MemoryRelayHub::MemoryRelayHub(std::function<Instant()> now) : clock_(engine_clock_following(std::move(now))) {}

std::shared_ptr<WireGuardEngine> MemoryRelayHub::join(std::uint32_t tunnel_address, Sender<TunnelDatagram> datagrams) {
  auto port = static_cast<std::uint16_t>(kFirstMemberPort + members_.size());
  UdpEndpoint pc_at{ipv4(192, 168, 1, 2), port};
  UdpEndpoint hub_at{kHubEndpoint.address, port};
  WireGuardConfig pc = pc_config();
  pc.address = tunnel_address;
  WireGuardConfig hub = hub_config();
  hub.allowed_ips = {Ipv4Net{tunnel_address, 32}};
  auto [hub_sender, hub_receiver] = make_channel<TunnelDatagram>();
  auto member = std::make_unique<Member>(
      Member{tunnel_address,
             make_engine(pc, {hub_at}, std::move(datagrams), EngineIo{network_.bind(pc_at), clock_, {}}),
             make_engine(hub, {kNowhere}, std::move(hub_sender), EngineIo{network_.bind(hub_at), clock_, {}}),
             {}});
  // The hub side starts first, so its own initiation goes nowhere and only the PC initiates.
  hub_turn(*member);
  members_.push_back(std::move(member));
  pump();
  return members_.back()->pc;
}

void MemoryRelayHub::hub_turn(Member& member) {
  WireGuardEngine& hub = *member.hub_side;
  if (auto received = hub.socket->receive(buffers_.datagram)) {
    auto plaintext = receive_datagram(hub, crypto::ByteView(buffers_.datagram).first(received->size), received->source,
                                      buffers_.plaintext);
    auto packet = plaintext ? parse_ipv4_packet(*plaintext) : std::nullopt;
    if (packet && packet->destination == hub.config.address) {
      handle_tunnel_ipv4(hub, *plaintext);
    } else if (packet) {
      if (auto udp = parse_udp_datagram(packet->payload); udp && packet->protocol == kProtocolUdp) {
        member.sent.push_back({{packet->source, udp->source_port},
                               {packet->destination, udp->destination_port},
                               crypto::Bytes(udp->payload.begin(), udp->payload.end())});
      }
      for (auto& other : members_) {
        if (other->tunnel_address != packet->destination) continue;
        auto packet_end = packet->payload.data() + packet->payload.size();
        crypto::Bytes inner(plaintext->data(), packet_end);
        other->hub_side->state.with([&](EngineState& state) { send_transport_packet(*other->hub_side, state, inner); });
      }
    }
  }
  hub.state.with([&](EngineState& state) { run_timers(hub, state, clock_.now()); });
}

void MemoryRelayHub::pump() {
  for (int round = 0; round < 1000; ++round) {
    for (auto& member : members_) {
      run_engine_turn(*member->pc, buffers_);
      hub_turn(*member);
    }
    if (!network_.has_queued()) return;
  }
}

std::vector<InnerUdp> MemoryRelayHub::sent_by(std::uint32_t tunnel_address) {
  pump();
  for (const auto& member : members_) {
    if (member->tunnel_address == tunnel_address) return member->sent;
  }
  return {};
}

}  // namespace tavro::wg::test
