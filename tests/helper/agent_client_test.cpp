#include "helper/agent_client.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "helper/agent_protocol.h"
#include "os/system_folder.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace tavro::helper {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Set while a fake agent is being taken down, so its serving ends.
std::atomic<bool> agent_stopping{false};

// An agent of the test's own on a socket in a temporary folder: like the real one it runs
// serve for every connection on a thread of its own; it counts the connections.
class FakeAgent {
 public:
  using Serve = std::function<void(const os::LocalConnection&)>;

  FakeAgent(const std::filesystem::path& path, Serve serve) : path_(path), serve_(std::move(serve)) {
    auto lock = path;
    lock += ".lock";
    listener_.emplace(std::move(*os::LocalListener::open(path, lock)));
    agent_stopping = false;
    thread_ = std::thread([this] {
      for (;;) {
        auto connection = listener_->accept();
        if (agent_stopping || !connection) return;
        ++connections_;
        clients_.emplace_back(
            [this, client = std::make_shared<os::LocalConnection>(std::move(*connection))] { serve_(*client); });
      }
    });
  }
  ~FakeAgent() {
    agent_stopping = true;
    (void)os::LocalConnection::connect(path_);
    thread_.join();
    for (auto& client : clients_) client.join();
  }
  int connections() const { return connections_; }

 private:
  std::filesystem::path path_;
  Serve serve_;
  std::optional<os::LocalListener> listener_;
  std::atomic<int> connections_{0};
  std::vector<std::thread> clients_;
  std::thread thread_;
};

void send(const os::LocalConnection& connection, const Bytes& bytes) { connection.write_all(bytes, 1s); }

// Reads requests until the agent is taken down; answers every capture request with reply.
void answer_captures(const os::LocalConnection& connection, const Bytes& reply) {
  while (!agent_stopping) {
    std::array<std::uint8_t, kCaptureRequestBytes> request{};
    if (connection.read_exact(request, 50ms)) send(connection, reply);
  }
}

class AgentClient : public ::testing::Test {
 protected:
  AgentClient() : direction_([this] { return std::optional(pipe_); }, refused_, [this] { return now_; }) {}

  void advance(AgentDirection::Clock::duration by) { now_ += by; }

  testing::TempDir dir_;
  std::filesystem::path pipe_ = dir_ / "TAVRO-desktop-3";
  std::atomic<bool> refused_{false};
  AgentDirection::Clock::time_point now_{100h};
  AgentDirection direction_;
};

const Bytes kFrameReply{1, 2, 0, 0, 0, 1, 0, 0, 0, 10, 20, 30, 40, 50, 60};

TEST_F(AgentClient, NoAgentMeansOneFailedOpenEveryThreeSeconds) {
  EXPECT_TRUE(std::holds_alternative<AgentUnavailable>(direction_.capture(1600, 900)));
  FakeAgent agent(pipe_, [](const os::LocalConnection& c) {
    send(c, {kVerdictAccepted});
    answer_captures(c, kFrameReply);
  });
  advance(2999ms);
  EXPECT_TRUE(std::holds_alternative<AgentUnavailable>(direction_.capture(1600, 900)));
  EXPECT_FALSE(direction_.send_input({platform::InputEvent::Key{0x41, true}}));
  EXPECT_EQ(agent.connections(), 0);
  advance(1ms);
  auto frame = direction_.capture(1600, 900);
  ASSERT_TRUE(std::holds_alternative<platform::RgbFrame>(frame));
  EXPECT_EQ(std::get<platform::RgbFrame>(frame).rgb, (Bytes{10, 20, 30, 40, 50, 60}));
  EXPECT_EQ(std::get<platform::RgbFrame>(frame).width, 2u);
  EXPECT_TRUE(std::holds_alternative<platform::RgbFrame>(direction_.capture(1600, 900)));
  EXPECT_EQ(agent.connections(), 1);
}

TEST_F(AgentClient, ARefusalSetsTheFlagAndWaitsTenSecondsAnAcceptanceClearsIt) {
  std::atomic<std::uint8_t> verdict{kVerdictRefused};
  FakeAgent agent(pipe_, [&](const os::LocalConnection& c) {
    send(c, {verdict.load()});
    if (verdict == kVerdictAccepted) answer_captures(c, {kCaptureReplyNoFrame});
  });
  EXPECT_TRUE(std::holds_alternative<AgentUnavailable>(direction_.capture(1600, 900)));
  EXPECT_TRUE(refused_);
  verdict = kVerdictAccepted;
  advance(9999ms);
  EXPECT_TRUE(std::holds_alternative<AgentUnavailable>(direction_.capture(1600, 900)));
  EXPECT_EQ(agent.connections(), 1);
  advance(1ms);
  EXPECT_TRUE(std::holds_alternative<AgentNoFrame>(direction_.capture(1600, 900)));
  EXPECT_FALSE(refused_);
  // No picture keeps the connection.
  EXPECT_TRUE(std::holds_alternative<AgentNoFrame>(direction_.capture(1600, 900)));
  EXPECT_EQ(agent.connections(), 2);
}

TEST_F(AgentClient, ABadPictureSizeDropsTheConnectionForOneSecond) {
  const Bytes replies[] = {
      {1, 0, 0, 0, 0, 100, 0, 0, 0},        // width 0
      {1, 0x01, 0x20, 0, 0, 100, 0, 0, 0},  // width 8193
      {1, 100, 0, 0, 0, 0, 0, 0, 0},        // height 0
  };
  for (const Bytes& reply : replies) {
    FakeAgent agent(pipe_, [&](const os::LocalConnection& c) {
      send(c, {kVerdictAccepted});
      answer_captures(c, reply);
    });
    EXPECT_TRUE(std::holds_alternative<AgentUnavailable>(direction_.capture(1600, 900)));
    advance(999ms);
    EXPECT_TRUE(std::holds_alternative<AgentUnavailable>(direction_.capture(1600, 900)));
    EXPECT_EQ(agent.connections(), 1);
    advance(1ms);
    EXPECT_TRUE(std::holds_alternative<AgentUnavailable>(direction_.capture(1600, 900)));
    EXPECT_EQ(agent.connections(), 2);
    advance(1s);
  }
}

TEST_F(AgentClient, ASilentAgentIsGivenUpInsteadOfHoldingTheLockForever) {
  std::atomic<bool> done{false};
  FakeAgent agent(pipe_, [&](const os::LocalConnection&) {
    while (!done && !agent_stopping) std::this_thread::sleep_for(10ms);
  });
  // No verdict: the call gives up after the reply time, and the next waits 3 s.
  EXPECT_FALSE(direction_.send_input({platform::InputEvent::Wheel{120}}));
  advance(2999ms);
  EXPECT_FALSE(direction_.send_input({platform::InputEvent::Wheel{120}}));
  EXPECT_EQ(agent.connections(), 1);
  done = true;
}

TEST_F(AgentClient, AnAgentThatStopsAnsweringIsGivenUp) {
  std::atomic<bool> done{false};
  FakeAgent agent(pipe_, [&](const os::LocalConnection& c) {
    send(c, {kVerdictAccepted});
    while (!done && !agent_stopping) std::this_thread::sleep_for(10ms);
  });
  EXPECT_TRUE(std::holds_alternative<AgentUnavailable>(direction_.capture(1600, 900)));
  done = true;
}

TEST_F(AgentClient, InputGoesOutAsTenBytes) {
  Bytes received(20);
  std::atomic<bool> got{false};
  FakeAgent agent(pipe_, [&](const os::LocalConnection& c) {
    send(c, {kVerdictAccepted});
    got = c.read_exact(received, 5s);
  });
  EXPECT_TRUE(direction_.send_input({platform::InputEvent::Key{0x2E, true}}));
  EXPECT_TRUE(direction_.send_input({platform::InputEvent::Button{1, false}}));
  for (int i = 0; i < 500 && !got; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(got);
  EXPECT_EQ(received, (Bytes{2, 3, 0x2E, 0, 1, 0, 0, 0, 0, 0, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
}

// A listener that is not root stands in for a program that took the agent's name.
TEST_F(AgentClient, AServerThatIsNotRootIsNotTheAgent) {
  ASSERT_EQ(::geteuid(), 0u);
  ::chmod(dir_.path().c_str(), 0777);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t fake = ::fork();
  if (fake == 0) {
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(1);
    auto lock = pipe_;
    lock += ".lock";
    auto listener = os::LocalListener::open(pipe_, lock);
    if (!listener) ::_exit(2);
    ::chmod(pipe_.c_str(), 0666);
    char one = 1;
    if (::write(ready[1], &one, 1) != 1) ::_exit(3);
    for (;;) {
      auto connection = listener->accept();
      if (!connection) ::_exit(4);
      std::uint8_t accepted = kVerdictAccepted;
      connection->write_all(std::span(&accepted, 1), 1s);
      answer_captures(*connection, kFrameReply);
    }
  }
  char one = 0;
  ASSERT_EQ(::read(ready[0], &one, 1), 1);
  EXPECT_TRUE(std::holds_alternative<AgentUnavailable>(direction_.capture(1600, 900)));
  EXPECT_FALSE(direction_.send_input({platform::InputEvent::Key{0x41, true}}));
  EXPECT_FALSE(refused_);
  ::kill(fake, SIGKILL);
  ::waitpid(fake, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST(AgentClientOfTheProcess, WithoutAnAgentEverythingIsLocal) {
  testing::TempDir dir;
  testing::ScopedEnv env;
  env.set(os::kSystemFolderVariable, dir.path().string());
  EXPECT_TRUE(std::holds_alternative<AgentUnavailable>(agent_capture(1600, 900)));
  EXPECT_TRUE(std::holds_alternative<AgentUnavailable>(agent_capture(1600, 900)));
  EXPECT_FALSE(agent_send_input({platform::InputEvent::Key{0x41, true}}));
  EXPECT_FALSE(agent_refused());
}

}  // namespace
}  // namespace tavro::helper
