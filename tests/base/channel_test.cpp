#include "base/channel.h"

#include <gtest/gtest.h>

#include <thread>

namespace tavro {
namespace {

using namespace std::chrono_literals;

template <class T>
bool holds(const typename Receiver<int>::Result& result) {
  return std::holds_alternative<T>(result);
}

TEST(Channel, DeliversInOrderThenReportsTheLastSenderGone) {
  auto [sender, receiver] = make_channel<int>();
  {
    Sender<int> copy = sender;
    EXPECT_TRUE(copy.send(1));
  }
  EXPECT_EQ(std::get<int>(receiver.recv_timeout(1ms)), 1);
  EXPECT_TRUE(holds<TimedOut>(receiver.recv_timeout(1ms)));  // one sender is still alive
  EXPECT_TRUE(sender.send(1));
  EXPECT_TRUE(sender.send(2));
  { auto gone = std::move(sender); }
  // Values sent before the senders went are still delivered.
  EXPECT_EQ(std::get<int>(receiver.recv()), 1);
  EXPECT_EQ(std::get<int>(receiver.try_recv()), 2);
  EXPECT_TRUE(holds<Disconnected>(receiver.recv()));
  EXPECT_TRUE(holds<Disconnected>(receiver.recv_timeout(1s)));
}

TEST(Channel, EmptyTryRecvTimesOutAtOnce) {
  auto [sender, receiver] = make_channel<int>();
  EXPECT_TRUE(holds<TimedOut>(receiver.try_recv()));
}

TEST(Channel, SendFailsOnceTheReceiverIsGone) {
  auto [sender, receiver] = make_channel<int>();
  { auto gone = std::move(receiver); }
  EXPECT_FALSE(sender.send(1));
}

TEST(Channel, BlockedReceiverWakesWhenTheLastSenderGoesOnAnotherThread) {
  auto [sender, receiver] = make_channel<int>();
  std::thread worker([s = std::move(sender)]() mutable {
    s.send(7);
    std::this_thread::sleep_for(20ms);
    auto gone = std::move(s);
  });
  EXPECT_EQ(std::get<int>(receiver.recv()), 7);
  EXPECT_TRUE(holds<Disconnected>(receiver.recv()));
  worker.join();
}

}  // namespace
}  // namespace tavro
