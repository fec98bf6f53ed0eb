// Writes the tunnel target's seed corpus into the folder given as the only argument: valid
// WireGuard messages on the fixture's keys, inner IPv4 packets and configuration texts. Run
// again whenever a layout or the fixed keys change.
#include <string>

#include "corpus_files.h"
#include "tunnel_fixture.h"
#include "wg/ipv4.h"
#include "wg/messages.h"

namespace {

using namespace tavro;

crypto::Bytes transport_packet(std::uint64_t counter, crypto::ByteView plaintext) {
  crypto::Bytes datagram(wg::kTransportHeaderBytes + plaintext.size() + wg::kTagBytes);
  wg::write_transport_header(
      std::span<std::uint8_t, wg::kTransportHeaderBytes>(datagram.data(), wg::kTransportHeaderBytes),
      {fuzz::kPcIndex, counter});
  fuzz::sending_transport().seal(counter, plaintext, std::span(datagram).subspan(wg::kTransportHeaderBytes));
  return datagram;
}

}  // namespace

int main(int argc, char** argv) {
  auto corpus = fuzz::corpus_folder_argument(argc, argv, "make_tunnel_corpus");
  if (!corpus) return 2;

  crypto::Bytes message1;
  auto pending = fuzz::pending_pc_initiation(&message1);
  if (!pending) return 1;
  wg::WireGuardConfig pc = fuzz::pc_config();
  wg::WireGuardConfig hub = fuzz::hub_config();
  crypto::Bytes initiation = wg::build_initiation(fuzz::kPcIndex, message1, pc.peer_public_key);
  corpus->save("initiation", initiation);
  wg::CookieChecker hub_cookies;
  corpus->save("cookie_reply",
               wg::cookie_reply(hub_cookies.cookie_for({0xC0000201, 40000}, {}), fuzz::kPcIndex,
                                crypto::ByteView(initiation).subspan(116, 16), wg::cookie_key(pc.peer_public_key)));

  auto responder =
      crypto::NoiseHandshake::start(crypto::NoiseRole::Responder, {.protocol_name = wg::kConstruction,
                                                                   .prologue = crypto::as_bytes(wg::kIdentifier),
                                                                   .local_static = hub.private_key,
                                                                   .psk = crypto::Key32(),
                                                                   .ephemeral = fuzz::key_filled_with(0x77)});
  if (!responder || !responder->read_message(message1, 64)) return 1;
  auto message2 = responder->write_message(crypto::ByteView());
  if (!message2) return 1;
  corpus->save("response", wg::build_response(0x05060708, fuzz::kPcIndex, *message2, hub.peer_public_key));

  const std::uint8_t payload[] = {'h', 'e', 'l', 'l', 'o'};
  crypto::Bytes udp =
      wg::build_ipv4_packet(wg::kProtocolUdp, fuzz::kHubAddress, fuzz::kPcAddress, 1,
                            wg::build_udp_datagram(fuzz::kHubAddress, fuzz::kPcAddress, 7000, 51820, payload));
  crypto::Bytes ping =
      wg::build_ipv4_packet(wg::kProtocolIcmp, fuzz::kPcAddress, fuzz::kHubAddress, 2, wg::build_hub_ping(1));
  crypto::Bytes pong = wg::build_ipv4_packet(wg::kProtocolIcmp, fuzz::kHubAddress, fuzz::kPcAddress, 3,
                                             wg::build_echo_reply(wg::build_hub_ping(1)));
  corpus->save("inner_udp", udp);
  corpus->save("inner_ping", ping);
  corpus->save("inner_pong", pong);
  corpus->save("transport_udp", transport_packet(0, udp));
  corpus->save("transport_ping", transport_packet(1, ping));
  corpus->save("transport_keepalive", transport_packet(2, {}));

  pc.device_id = "dev-1";
  pc.preshared_key = fuzz::key_filled_with(0x33);
  corpus->save("config_written", crypto::as_bytes(wg::write_tunnel_config(pc)));
  corpus->save(
      "config_wg_quick",
      crypto::as_bytes(std::string("[Interface]\r\nPrivateKey = ") + wg::key_to_base64(hub.private_key.array()) +
                       "\r\nAddress = fd00::1/64, 10.10.0.1/16\r\nDNS = 1.1.1.1\r\n\r\n[Peer]\r\n"
                       "PublicKey = " +
                       wg::key_to_base64(hub.peer_public_key.array()) +
                       "\r\nAllowedIPs = 0.0.0.0/0, ::/0\r\nEndpoint = relay.example:51824\r\n"
                       "PersistentKeepalive = +25\r\n; comment\r\n[Peer]\r\nPublicKey = x\r\n"));
  corpus->save("cidr", crypto::as_bytes(std::string(" 10.10.0.0 / +16 ")));
  return 0;
}
