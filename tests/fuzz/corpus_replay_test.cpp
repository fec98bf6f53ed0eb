// The seed corpus through the fuzz target in the ordinary build, so the sanitizer run of the
// unit tests covers it too; and a check that the corpus reaches the deep paths.
#include <gtest/gtest.h>

#include "corpus_files.h"
#include "fuzz_fixture.h"
#include "net/partner_handshake.h"
#include "net/session_transport.h"
#include "net/wire.h"

namespace tavro::fuzz {
namespace {

crypto::Bytes corpus_file(const char* name) {
  return read_corpus_file(std::filesystem::path(TAVRO_FUZZ_CORPUS) / name);
}

TEST(FuzzCorpus, EveryFileRunsThroughTheTarget) {
  CorpusRun run = run_every_corpus_file(TAVRO_FUZZ_CORPUS);
  EXPECT_EQ(run.rejected, 0);
  EXPECT_GE(run.files, 20);
}

TEST(FuzzCorpus, HandshakeSeedsAreReadableByTheTarget) {
  crypto::Bytes init_datagram = corpus_file("handshake_init");
  auto init = net::parse_handshake_init(init_datagram);
  ASSERT_TRUE(init);
  EXPECT_TRUE(net::read_handshake_init(responder_static(), init->noise_message, kResponderId));

  crypto::Bytes response_datagram = corpus_file("handshake_response");
  auto response = net::parse_handshake_response(response_datagram);
  ASSERT_TRUE(response);
  auto initiator = fixed_initiator();
  ASSERT_TRUE(initiator);
  ASSERT_TRUE(net::write_handshake_message(
      *initiator, net::build_init_payload({.own_id = 1, .target_id = kResponderId, .relay_partner_id = 0})));
  EXPECT_TRUE(net::read_handshake_message(*initiator, response->noise_message));
}

TEST(FuzzCorpus, TransportSeedsOpen) {
  net::SessionTransport receiver(receiving_transport(), 0);
  crypto::Bytes datagram = corpus_file("transport_chat");
  auto packet = net::parse_transport_packet(datagram);
  ASSERT_TRUE(packet);
  EXPECT_TRUE(receiver.open_packet(*packet));
}

}  // namespace
}  // namespace tavro::fuzz
