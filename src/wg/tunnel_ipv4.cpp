#include "wg/tunnel_ipv4.h"

#include <algorithm>
#include <cstring>
#include <ranges>

#include "wg/ipv4.h"
#include "wg/send.h"

namespace tavro::wg {
namespace {

bool is_for_us(const WireGuardEngine& engine, const Ipv4Packet& packet) {
  return packet.destination == engine.config.address &&
         std::ranges::any_of(engine.config.allowed_ips,
                             [&](const Ipv4Net& net) { return net.contains(packet.source); });
}

// The room for an IPv4 payload behind its header, with a fresh identification; the caller
// holds the lock and sends it with send_prepared_packet.
std::span<std::uint8_t> ipv4_payload_room(WireGuardEngine& engine, EngineState& state, std::uint8_t protocol,
                                          std::uint32_t destination, std::size_t payload_bytes) {
  ++state.ip_id;
  std::span<std::uint8_t> room = plaintext_room(state, kIpv4HeaderBytes + payload_bytes);
  write_ipv4_header(room.first<kIpv4HeaderBytes>(), protocol, engine.config.address, destination, state.ip_id,
                    payload_bytes);
  return room.subspan(kIpv4HeaderBytes);
}

bool send_icmp(WireGuardEngine& engine, EngineState& state, std::uint32_t destination, crypto::ByteView message) {
  std::span<std::uint8_t> room = ipv4_payload_room(engine, state, kProtocolIcmp, destination, message.size());
  std::memcpy(room.data(), message.data(), message.size());
  return send_prepared_packet(engine, state, kIpv4HeaderBytes + message.size());
}

void deliver_udp(WireGuardEngine& engine, const Ipv4Packet& packet) {
  auto udp = parse_udp_datagram(packet.payload);
  if (!udp) return;
  // Nobody receiving any more only drops the datagram.
  const std::uint8_t* bytes = udp->payload.data();
  engine.datagrams.send(TunnelDatagram{crypto::Bytes(bytes, bytes + udp->payload.size()),
                                       UdpEndpoint{packet.source, udp->source_port}, udp->destination_port});
}

void answer_echo_request(WireGuardEngine& engine, const Ipv4Packet& packet, const IcmpMessage& request) {
  crypto::Bytes reply = build_echo_reply(request.bytes);
  engine.state.with([&](EngineState& state) { send_icmp(engine, state, packet.source, reply); });
}

bool is_hub_ping_reply(const WireGuardEngine& engine, const Ipv4Packet& packet, const IcmpMessage& reply) {
  return std::ranges::equal(reply.identifier, kHubPingIdentifier) &&
         packet.source == hub_ping_destination(engine.config.allowed_ips.front());
}

void time_hub_ping(WireGuardEngine& engine, const IcmpMessage& reply) {
  engine.state.with([&](EngineState& state) {
    if (!state.last_ping || state.last_ping->sequence != reply.sequence) return;
    Instant now = engine.clock.now();
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - state.last_ping->sent_at);
    engine.status->with([&](WireGuardStatus& status) {
      status.ping_ms = static_cast<std::uint32_t>(elapsed.count());
      status.last_pong = now;
    });
  });
}

}  // namespace

void handle_tunnel_ipv4(WireGuardEngine& engine, crypto::ByteView plaintext) {
  auto packet = parse_ipv4_packet(plaintext);
  if (!packet || !is_for_us(engine, *packet)) return;
  if (packet->protocol == kProtocolUdp) {
    deliver_udp(engine, *packet);
    return;
  }
  if (packet->protocol != kProtocolIcmp) return;
  auto icmp = parse_icmp_message(packet->payload);
  if (!icmp) return;
  if (icmp->type == kIcmpEchoRequest) {
    answer_echo_request(engine, *packet, *icmp);
  } else if (icmp->type == kIcmpEchoReply && is_hub_ping_reply(engine, *packet, *icmp)) {
    time_hub_ping(engine, *icmp);
  }
}

void send_hub_ping(WireGuardEngine& engine, EngineState& state, Instant now) {
  ++state.ping_seq;
  crypto::Bytes ping = build_hub_ping(state.ping_seq);
  if (send_icmp(engine, state, hub_ping_destination(engine.config.allowed_ips.front()), ping)) {
    state.last_ping = LastPing{state.ping_seq, now};
  }
  state.last_ping_attempt = now;
}

bool send_udp_via_tunnel(WireGuardEngine& engine, std::uint16_t source_port, const UdpEndpoint& destination,
                         crypto::ByteView payload) {
  if (payload.size() > kMaxUdpPayloadBytes) return false;
  std::size_t segment_bytes = kUdpHeaderBytes + payload.size();
  return engine.state.with([&](EngineState& state) {
    std::span<std::uint8_t> segment =
        ipv4_payload_room(engine, state, kProtocolUdp, destination.address, segment_bytes);
    if (!payload.empty()) std::memcpy(segment.data() + kUdpHeaderBytes, payload.data(), payload.size());
    write_udp_header(segment, engine.config.address, destination.address, source_port, destination.port);
    return send_prepared_packet(engine, state, kIpv4HeaderBytes + segment_bytes);
  });
}

}  // namespace tavro::wg
