// Writes the seed corpus of valid datagrams and inner messages into the folder given as the
// only argument. Run again whenever a layout or the fixed keys change.
#include <string>

#include "corpus_files.h"
#include "fuzz_fixture.h"
#include "net/handshake_payload.h"
#include "net/inner_messages.h"
#include "net/input_event.h"
#include "net/partner_handshake.h"
#include "net/session_transport.h"
#include "net/wire.h"

using namespace tavro;

int main(int argc, char** argv) {
  auto corpus = fuzz::corpus_folder_argument(argc, argv, "make_corpus");
  if (!corpus) return 2;

  corpus->save("probe", net::build_probe(fuzz::kResponderId));
  corpus->save("probe_reply",
               net::build_probe_reply(fuzz::kResponderId, *crypto::public_key_of(fuzz::responder_static())));

  auto initiator = fuzz::fixed_initiator();
  auto payload = net::build_init_payload({.own_id = 1, .target_id = fuzz::kResponderId, .relay_partner_id = 0});
  auto message1 = net::write_handshake_message(*initiator, payload);
  corpus->save("handshake_init", net::build_handshake_init(0x01020304, *message1));

  auto responder =
      crypto::NoiseHandshake::start(crypto::NoiseRole::Responder, {.protocol_name = net::kPartnerProtocolName,
                                                                   .local_static = fuzz::responder_static(),
                                                                   .psk = fuzz::session_psk(),
                                                                   .ephemeral = fuzz::key_filled_with(0x77)});
  if (!responder || !net::read_handshake_message(*responder, *message1)) return 1;
  auto message2 = net::write_handshake_message(*responder, crypto::ByteView());
  corpus->save("handshake_response", net::build_handshake_response(0x05060708, 0x01020304, *message2));

  const std::uint8_t jpeg_start[] = {0xFF, 0xD8, 0xFF, 0xE0};
  const std::pair<const char*, crypto::Bytes> inner[] = {
      {"chunk", net::build_screen_chunk(1, 0, 2, jpeg_start)},
      {"chat", net::build_chat_message(1, "Hello \xC3\xA4")},
      {"chat_ack", net::build_chat_ack(1)},
      {"bye", net::build_bye_message()},
      {"keepalive", net::build_keepalive_message()},
      {"hello", net::build_hello_message()},
      {"input_move", net::build_input_message({net::InputEvent::PointerMove{0.5f, 0.25f}})},
      {"input_button", net::build_input_message({net::InputEvent::Button{2, true}})},
      {"input_wheel", net::build_input_message({net::InputEvent::Wheel{-120}})},
      {"input_key", net::build_input_message({net::InputEvent::Key{0x2E, true}})},
  };
  net::SessionTransport sender(fuzz::sending_transport(), 0);
  for (const auto& [name, message] : inner) {
    corpus->save(std::string("inner_") + name, message);
    corpus->save(std::string("transport_") + name, *sender.seal_packet(message));
  }
  corpus->save("transport_empty", *sender.seal_packet(crypto::ByteView()));
  corpus->save("init_payload", payload);
  return 0;
}
