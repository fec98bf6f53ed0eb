// Fuzz target: one datagram through every partner wire parser, the responder's reading of
// message 1, the initiator's reading of message 2, and the transport and inner messages.
#include <cstddef>
#include <cstdint>

#include "fuzz_fixture.h"
#include "net/chat_text.h"
#include "net/handshake_payload.h"
#include "net/inner_messages.h"
#include "net/input_event.h"
#include "net/partner_handshake.h"
#include "net/replay_window.h"
#include "net/session_transport.h"
#include "net/wire.h"

namespace tavro::fuzz {
namespace {

void read_inner_message(crypto::ByteView message) {
  auto kind = net::inner_kind(message);
  if (!kind) return;
  if (auto chunk = net::parse_screen_chunk(message)) (void)chunk->data.size();
  if (auto chat = net::parse_chat_message(message)) (void)net::decode_chat_text(chat->text);
  (void)net::parse_chat_ack(message);
  if (*kind == net::InnerKind::Input) {
    if (auto event = net::parse_input_event(message)) (void)net::build_input_message(*event);
  }
}

void read_handshake_init(const net::HandshakeInit& init) {
  auto read = net::read_handshake_init(responder_static(), init.noise_message, kResponderId);
  if (!read) return;
  if (!read->handshake.set_psk(session_psk())) return;
  if (!net::write_handshake_message(read->handshake, crypto::ByteView())) return;
  (void)read->handshake.into_transport();
}

void read_handshake_response(const net::HandshakeResponse& response) {
  auto initiator = fixed_initiator();
  if (!initiator) return;
  auto payload = net::build_init_payload({.own_id = 1, .target_id = kResponderId, .relay_partner_id = 0});
  if (!net::write_handshake_message(*initiator, payload)) return;
  if (!net::read_handshake_message(*initiator, response.noise_message)) return;
  (void)initiator->into_transport();
}

void read_transport_packet(const net::TransportPacket& packet) {
  static net::SessionTransport receiver(receiving_transport(), 0);
  auto inner = receiver.open_packet(packet);
  if (!inner) return;
  net::ReplayWindow window;
  if (!net::accept_counter(window, packet.counter)) return;
  read_inner_message(*inner);
}

}  // namespace
}  // namespace tavro::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  crypto::ByteView datagram(data, size);
  (void)net::datagram_kind(datagram);
  (void)net::parse_probe(datagram);
  (void)net::parse_probe_reply(datagram);
  if (auto init = net::parse_handshake_init(datagram)) fuzz::read_handshake_init(*init);
  if (auto response = net::parse_handshake_response(datagram)) fuzz::read_handshake_response(*response);
  if (auto packet = net::parse_transport_packet(datagram)) fuzz::read_transport_packet(*packet);
  // The same bytes as an inner message and as a message 1 payload.
  fuzz::read_inner_message(datagram);
  (void)net::parse_input_event(datagram);
  (void)net::read_init_payload(datagram, fuzz::kResponderId);
  return 0;
}
