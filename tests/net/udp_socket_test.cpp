// The real session socket on loopback.
#include "net/udp_socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>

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

// What a receiver gets of a batch sent to it, in order, waiting up to 10 s for all of it.
std::vector<crypto::Bytes> received_batch(DatagramSocket& sender, DatagramSocket& receiver,
                                          const std::vector<crypto::Bytes>& datagrams) {
  std::vector<crypto::ByteView> views(datagrams.begin(), datagrams.end());
  SocketAddress to = SocketAddress::v4(ipv4_of(127, 0, 0, 1), *receiver.local_port());
  EXPECT_EQ(sender.send_batch(views, to), datagrams.size());
  std::vector<std::uint8_t> buffer(70000);
  std::vector<crypto::Bytes> received;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (received.size() < datagrams.size() && std::chrono::steady_clock::now() < deadline) {
    if (auto got = receiver.receive(buffer)) {
      received.emplace_back(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got->size));
    }
  }
  return received;
}

// Screen chunks as the sender's bursts hold them: many of one size, a picture's shorter last
// one, runs longer than one send carries, and a copy's share with the short one in the middle.
std::vector<crypto::Bytes> chunk_bursts() {
  std::vector<crypto::Bytes> datagrams;
  for (std::size_t i = 0; i < 200; ++i) datagrams.emplace_back(1191, static_cast<std::uint8_t>(i));
  datagrams.emplace_back(77, 1);
  for (std::size_t i = 0; i < 30; ++i) datagrams.emplace_back(i == 12 ? 500 : 1191, static_cast<std::uint8_t>(i * 5));
  return datagrams;
}

// Equal datagrams go out as one segmented send each run: the receiver gets each datagram.
TEST(UdpSocket, SegmentedBurstsArriveAsTheirDatagrams) {
  auto sender = bind_udp_socket(ipv4_of(127, 0, 0, 1));
  auto receiver = bind_udp_socket(ipv4_of(127, 0, 0, 1));
  ASSERT_TRUE(sender && receiver);
  std::vector<crypto::Bytes> datagrams = chunk_bursts();
  EXPECT_EQ(received_batch(*sender, *receiver, datagrams), datagrams);
  EXPECT_EQ(received_batch(*sender, *receiver, datagrams), datagrams);  // and again, as it goes on
}

// A socket the kernel refuses segmented sends on (no UDP checksums) sends them one by one.
TEST(UdpSocket, WhereSegmentingIsRefusedTheDatagramsGoOneByOne) {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  int on = 1;
  ASSERT_EQ(::setsockopt(fd, SOL_SOCKET, SO_NO_CHECK, &on, sizeof on), 0);
  timeval timeout{.tv_sec = 0, .tv_usec = 15000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in loopback{};
  loopback.sin_family = AF_INET;
  loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback), 0);
  auto sender = adopt_udp_socket(fd);
  auto receiver = bind_udp_socket(ipv4_of(127, 0, 0, 1));
  ASSERT_TRUE(receiver);
  std::vector<crypto::Bytes> datagrams = chunk_bursts();
  EXPECT_EQ(received_batch(*sender, *receiver, datagrams), datagrams);
  EXPECT_EQ(received_batch(*sender, *receiver, datagrams), datagrams);
}

TEST(UdpSocket, AnEmptyBatchSendsNothing) {
  auto sender = bind_udp_socket(ipv4_of(127, 0, 0, 1));
  ASSERT_TRUE(sender);
  EXPECT_EQ(sender->send_batch({}, SocketAddress::v4(ipv4_of(127, 0, 0, 1), 9)), 0u);
}

}  // namespace
}  // namespace tavro::net
