#include "os/local_pipe.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "support/temp_dir.h"

namespace tavro::os {
namespace {

using namespace std::chrono_literals;

class LocalPipe : public ::testing::Test {
 protected:
  std::filesystem::path socket_path() const { return dir_ / "pipe"; }
  std::filesystem::path lock_path() const { return dir_ / "pipe.lock"; }

  // A listener with one client connected to it and accepted.
  void connect_pair() {
    auto listener = LocalListener::open(socket_path(), lock_path());
    ASSERT_TRUE(listener);
    listener_.emplace(std::move(*listener));
    auto client = LocalConnection::connect(socket_path());
    ASSERT_TRUE(client);
    client_.emplace(std::move(*client));
    auto server = listener_->accept();
    ASSERT_TRUE(server);
    server_.emplace(std::move(*server));
  }

  testing::TempDir dir_;
  std::optional<LocalListener> listener_;
  std::optional<LocalConnection> client_;
  std::optional<LocalConnection> server_;
};

// A socket file as a listener that ended without cleaning up leaves it.
void leave_stale_socket(const std::filesystem::path& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

TEST_F(LocalPipe, OneListenerAPathAndAStaleSocketLocksNobodyOut) {
  leave_stale_socket(socket_path());
  auto first = LocalListener::open(socket_path(), lock_path());
  ASSERT_TRUE(first) << first.error().text;
  struct stat info {};
  ASSERT_EQ(::lstat(socket_path().c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0600u);

  auto second = LocalListener::open(socket_path(), lock_path());
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().failure, LocalListener::OpenFailure::AlreadyServed);
  // The first one still serves: the second touched nothing.
  EXPECT_TRUE(LocalConnection::connect(socket_path()));
}

TEST_F(LocalPipe, SomethingElseAtThePathIsNotRemoved) {
  testing::write_text(socket_path(), "data");
  auto listener = LocalListener::open(socket_path(), lock_path());
  ASSERT_FALSE(listener);
  EXPECT_EQ(listener.error().failure, LocalListener::OpenFailure::Failed);
  EXPECT_EQ(testing::read_text(socket_path()), "data");
}

TEST_F(LocalPipe, BothEndsSeeWhoIsAtTheOther) {
  ASSERT_NO_FATAL_FAILURE(connect_pair());
  auto& client = client_;
  auto& server = server_;
  EXPECT_EQ(client->peer()->pid, ::getpid());
  EXPECT_EQ(client->peer()->uid, ::geteuid());
  EXPECT_EQ(server->peer()->pid, ::getpid());
  int pidfd = server->open_peer_process();
  EXPECT_GE(pidfd, 0);
  if (pidfd >= 0) ::close(pidfd);

  const std::uint8_t hello[] = {1, 2, 3};
  ASSERT_TRUE(client->write_all(hello, 1s));
  std::uint8_t got[3] = {};
  ASSERT_TRUE(server->read_exact(got, 1s));
  EXPECT_EQ(std::memcmp(got, hello, 3), 0);
}

TEST_F(LocalPipe, ReadsAndWritesGiveUpInsteadOfWaitingForever) {
  ASSERT_NO_FATAL_FAILURE(connect_pair());
  auto& client = client_;
  auto& server = server_;
  std::uint8_t byte = 0;
  EXPECT_FALSE(client->read_exact(std::span(&byte, 1), 50ms));
  // Nobody reads: the buffers fill and the write stops after its idle time.
  std::vector<std::uint8_t> big(16 << 20);
  EXPECT_FALSE(client->write_all(big, 50ms));
  // A closed end: no SIGPIPE, just a failure.
  *server = LocalConnection(-1);
  bool ok = true;
  for (int i = 0; i < 4 && ok; ++i) ok = client->write_all(big, 50ms);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(client->read_exact(std::span(&byte, 1), 50ms));
}

TEST_F(LocalPipe, NoListenerNoConnection) {
  EXPECT_EQ(LocalConnection::connect(socket_path()).error(), ENOENT);
  leave_stale_socket(socket_path());
  EXPECT_EQ(LocalConnection::connect(socket_path()).error(), ECONNREFUSED);
}

}  // namespace
}  // namespace tavro::os
