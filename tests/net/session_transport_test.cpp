#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "crypto/test_keys.h"
#include "net/constants.h"
#include "net/inner_messages.h"
#include "net/session_transport.h"

namespace tavro::net {
namespace {

constexpr auto key_of = tavro::test::key_filled_with;

struct Link {
  SessionTransport sender{crypto::NoiseTransport(key_of(1), key_of(2)), 77};
  SessionTransport receiver{crypto::NoiseTransport(key_of(2), key_of(1)), 88};
};

TEST(SessionTransport, CountersStartAtZeroAndRise) {
  Link link;
  for (std::uint64_t expected = 0; expected < 3; ++expected) {
    auto packet = link.sender.seal_packet(build_keepalive_message());
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->size(), 33u);
    EXPECT_EQ(parse_transport_packet(*packet)->counter, expected);
  }
  EXPECT_EQ(link.sender.next_counter(), 3u);
}

TEST(SessionTransport, EmptyInnerMessageMakesTheSmallestPacket) {
  Link link;
  auto packet = link.sender.seal_packet(Bytes{});
  ASSERT_TRUE(packet);
  EXPECT_EQ(packet->size(), kTransportPacketMinBytes);
  auto parsed = parse_transport_packet(*packet);
  ASSERT_TRUE(parsed);
  auto inner = link.receiver.open_packet(*parsed);
  ASSERT_TRUE(inner);
  EXPECT_TRUE(inner->empty());
  EXPECT_FALSE(inner_kind(*inner));
}

TEST(SessionTransport, ChangedPacketsDoNotOpen) {
  Link link;
  auto packet = link.sender.seal_packet(build_chat_message(1, "hello"));
  ASSERT_TRUE(packet);
  for (std::size_t i = 8; i < packet->size(); ++i) {  // the counter and every sealed byte
    Bytes changed = *packet;
    changed[i] ^= 0x80;
    EXPECT_FALSE(link.receiver.open_packet(*parse_transport_packet(changed))) << i;
  }
  TransportPacket short_packet{.ciphertext = ByteView(*packet).first(15)};
  EXPECT_FALSE(link.receiver.open_packet(short_packet));
}

TEST(SessionTransport, InnerMessageLimit) {
  Link link;
  EXPECT_TRUE(link.sender.seal_packet(Bytes(kMaxInnerMessageBytes, 1)));
  EXPECT_FALSE(link.sender.seal_packet(Bytes(kMaxInnerMessageBytes + 1, 1)));
  EXPECT_EQ(link.sender.next_counter(), 1u);  // a refused message uses no counter
}

TEST(SessionTransport, ABatchIsSealedUnderConsecutiveCountersInOneHold) {
  Link link;
  // Another thread seals one at a time meanwhile: none of its counters falls inside a batch.
  std::thread single([&link] {
    for (int i = 0; i < 2000; ++i) link.sender.seal_packet(build_keepalive_message());
  });
  std::vector<Bytes> messages;
  for (std::uint32_t i = 0; i < 48; ++i) messages.push_back(build_chat_message(i, std::string(i * 20, 'x')));
  messages.insert(messages.begin() + 5, Bytes(kMaxInnerMessageBytes + 1, 1));  // left out, no counter
  std::vector<ByteView> views(messages.begin(), messages.end());
  for (int batch = 0; batch < 20; ++batch) {
    SessionTransport::SealedPackets sealed = link.sender.seal_packets(views);
    ASSERT_EQ(sealed.packets.size(), 48u);
    std::uint64_t first = parse_transport_packet(sealed.packets[0])->counter;
    for (std::size_t i = 0; i < sealed.packets.size(); ++i) {
      auto parsed = parse_transport_packet(sealed.packets[i]);
      ASSERT_TRUE(parsed);
      EXPECT_EQ(parsed->receiver_index, 77u);
      EXPECT_EQ(parsed->counter, first + i);
      auto opened = link.receiver.open_packet(*parsed);
      ASSERT_TRUE(opened);
      EXPECT_EQ(*opened, messages[i < 5 ? i : i + 1]);
    }
  }
  single.join();
  EXPECT_EQ(link.sender.next_counter(), 2000u + 20 * 48);
}

TEST(SessionTransport, TwoSendingThreadsNeverShareACounter) {
  Link link;
  constexpr int kPerThread = 500;
  std::vector<Bytes> first, second;
  auto send = [&link](std::vector<Bytes>& out) {
    for (int i = 0; i < kPerThread; ++i) out.push_back(*link.sender.seal_packet(build_keepalive_message()));
  };
  std::thread a(send, std::ref(first));
  std::thread b(send, std::ref(second));
  a.join();
  b.join();
  std::set<std::uint64_t> counters;
  for (const auto* packets : {&first, &second}) {
    for (const Bytes& packet : *packets) {
      auto parsed = parse_transport_packet(packet);
      ASSERT_TRUE(link.receiver.open_packet(*parsed));
      counters.insert(parsed->counter);
    }
  }
  EXPECT_EQ(counters.size(), 2u * kPerThread);
  EXPECT_EQ(*counters.rbegin(), 2u * kPerThread - 1);
  // Each thread's own packets were sealed in rising counter order.
  for (const auto* packets : {&first, &second}) {
    std::uint64_t last = 0;
    for (std::size_t i = 0; i < packets->size(); ++i) {
      std::uint64_t counter = parse_transport_packet((*packets)[i])->counter;
      if (i > 0) {
        EXPECT_GT(counter, last);
      }
      last = counter;
    }
  }
}

}  // namespace
}  // namespace tavro::net
