// The real session socket on loopback.
#include "net/udp_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace tavro::net {
namespace {

TEST(UdpSocket, ABatchArrivesWholeAndInOrder) {
  Ipv4 loopback = ipv4_of(127, 0, 0, 1);
  auto sender = bind_udp_socket(loopback);
  auto receiver = bind_udp_socket(loopback);
  ASSERT_TRUE(sender && receiver);
  // A picture's burst between two pauses, of the sizes screen chunks have, and more.
  std::vector<crypto::Bytes> datagrams;
  for (std::size_t i = 0; i < 200; ++i) datagrams.emplace_back(1 + (i * 37) % 1191, static_cast<std::uint8_t>(i));
  std::vector<crypto::ByteView> views(datagrams.begin(), datagrams.end());
  SocketAddress to = SocketAddress::v4(loopback, *receiver->local_port());
  EXPECT_EQ(sender->send_batch(views, to), datagrams.size());

  std::vector<std::uint8_t> buffer(2048);
  std::vector<crypto::Bytes> received;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (received.size() < datagrams.size() && std::chrono::steady_clock::now() < deadline) {
    if (auto got = receiver->receive(buffer)) {
      received.emplace_back(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got->size));
      EXPECT_EQ(got->source.port, *sender->local_port());
    }
  }
  EXPECT_EQ(received, datagrams);
}

TEST(UdpSocket, AnEmptyBatchSendsNothing) {
  auto sender = bind_udp_socket(ipv4_of(127, 0, 0, 1));
  ASSERT_TRUE(sender);
  EXPECT_EQ(sender->send_batch({}, SocketAddress::v4(ipv4_of(127, 0, 0, 1), 9)), 0u);
}

}  // namespace
}  // namespace tavro::net
