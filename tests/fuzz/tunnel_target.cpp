// Fuzz target: one input through every tunnel parser: the WireGuard messages with the
// responder's reading of an initiation, the initiator's reading of a response and of a cookie
// reply, and the opening of a transport packet; the IPv4, UDP and ICMP layer; and the configuration text, whose
// written form must read back to the same configuration.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "crypto/replay_window.h"
#include "tunnel_fixture.h"
#include "wg/cookie.h"
#include "wg/ipv4.h"
#include "wg/messages.h"

namespace tavro::fuzz {
namespace {

void check(bool holds) {
  if (!holds) __builtin_trap();
}

void read_inner_packet(crypto::ByteView plaintext) {
  auto packet = wg::parse_ipv4_packet(plaintext);
  if (!packet) return;
  check(packet->payload.size() + wg::kIpv4HeaderBytes <= plaintext.size());
  if (auto udp = wg::parse_udp_datagram(packet->payload)) check(udp->payload.size() + 8 <= packet->payload.size());
  if (auto icmp = wg::parse_icmp_message(packet->payload)) {
    check(wg::internet_checksum(wg::build_echo_reply(icmp->bytes)) == 0);
  }
}

void read_transport(crypto::ByteView datagram, const wg::TransportHeader& header) {
  static const crypto::NoiseTransport receiver = receiving_transport();
  crypto::ByteView sealed = datagram.subspan(wg::kTransportHeaderBytes);
  crypto::Bytes plaintext(sealed.size() - wg::kTagBytes);
  if (!receiver.open(header.counter, sealed, plaintext)) return;
  crypto::ReplayWindow window;
  check(crypto::accept_counter(window, header.counter) && !crypto::accept_counter(window, header.counter));
  read_inner_packet(plaintext);
}

void read_messages(crypto::ByteView datagram) {
  static const wg::WireGuardConfig hub = hub_config();
  static const wg::HandshakeKeys hub_keys = wg::handshake_keys(hub);
  static const std::optional<crypto::NoiseHandshake> pending = pending_pc_initiation();
  // mac1 is not checked first, as the engine does, so that any initiation gets as far as it can.
  if (auto initiation = wg::parse_initiation(datagram)) {
    if (auto read = wg::read_initiation(hub, hub_keys, *initiation)) (void)wg::answer_initiation(hub, *read, 7);
  }
  if (auto response = wg::parse_response(datagram); response && pending) (void)wg::read_response(*pending, *response);
  if (auto reply = wg::parse_cookie_reply(datagram)) {
    static const wg::CookieJar sent_initiation = pc_sent_initiation();
    static const crypto::Digest32 hub_cookie_key = wg::cookie_key(wg::public_key_from_private(hub.private_key));
    wg::CookieJar jar = sent_initiation;
    if (wg::take_cookie(jar, *reply, hub_cookie_key, {})) check(jar.cookie.has_value());
  }
  if (auto header = wg::parse_transport_header(datagram)) read_transport(datagram, *header);
}

void read_config_text(std::string_view text) {
  (void)wg::parse_wg_key(text);
  if (auto net = wg::parse_ipv4_net(text)) {
    auto again = wg::parse_ipv4_net(wg::format_ipv4(net->addr) + "/" + std::to_string(net->prefix));
    check(again && *again == *net);
  }
  auto config = wg::parse_tunnel_config(text);
  if (!config) return;
  check(!config->allowed_ips.empty() && config->persistent_keepalive != 0);
  std::string written = wg::write_tunnel_config(*config);
  auto again = wg::parse_tunnel_config(written);
  check(again.has_value());
  check(wg::write_tunnel_config(*again) == written);
}

}  // namespace
}  // namespace tavro::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  crypto::ByteView input(data, size);
  fuzz::read_messages(input);
  fuzz::read_inner_packet(input);
  fuzz::read_config_text(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
