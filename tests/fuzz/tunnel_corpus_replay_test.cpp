// The tunnel seed corpus through its fuzz target in the ordinary build, so the sanitizer run of
// the unit tests covers it too; and a check that the seeds reach the deep paths.
#include <gtest/gtest.h>

#include "corpus_files.h"
#include "tunnel_fixture.h"
#include "wg/ipv4.h"
#include "wg/messages.h"

namespace tavro::fuzz {
namespace {

crypto::Bytes seed(const char* name) { return read_corpus_file(std::filesystem::path(TAVRO_FUZZ_CORPUS) / name); }

TEST(TunnelFuzzCorpus, EveryFileRunsThroughTheTarget) {
  CorpusRun run = run_every_corpus_file(TAVRO_FUZZ_CORPUS);
  EXPECT_EQ(run.rejected, 0);
  EXPECT_GE(run.files, 12);
}

TEST(TunnelFuzzCorpus, SeedsReadAllTheWay) {
  wg::WireGuardConfig hub = hub_config();
  crypto::Bytes initiation = seed("initiation");
  ASSERT_TRUE(wg::parse_initiation(initiation));
  EXPECT_TRUE(wg::read_initiation(hub, wg::handshake_keys(hub), *wg::parse_initiation(initiation)));

  crypto::Bytes response = seed("response");
  auto pending = pending_pc_initiation();
  ASSERT_TRUE(pending && wg::parse_response(response));
  EXPECT_TRUE(wg::read_response(*pending, *wg::parse_response(response)));

  crypto::Bytes cookie_reply = seed("cookie_reply");
  ASSERT_TRUE(wg::parse_cookie_reply(cookie_reply));
  wg::CookieJar jar = pc_sent_initiation();
  EXPECT_TRUE(wg::take_cookie(jar, *wg::parse_cookie_reply(cookie_reply),
                              wg::cookie_key(wg::public_key_from_private(hub.private_key)), {}));

  crypto::Bytes transport = seed("transport_udp");
  auto header = wg::parse_transport_header(transport);
  ASSERT_TRUE(header);
  crypto::Bytes plaintext(transport.size() - wg::kTransportHeaderBytes - wg::kTagBytes);
  ASSERT_TRUE(receiving_transport().open(header->counter,
                                         crypto::ByteView(transport).subspan(wg::kTransportHeaderBytes), plaintext));
  auto packet = wg::parse_ipv4_packet(plaintext);
  ASSERT_TRUE(packet);
  EXPECT_TRUE(wg::parse_udp_datagram(packet->payload));

  crypto::Bytes text = seed("config_wg_quick");
  EXPECT_TRUE(wg::parse_tunnel_config(std::string(text.begin(), text.end())));
}

}  // namespace
}  // namespace tavro::fuzz
