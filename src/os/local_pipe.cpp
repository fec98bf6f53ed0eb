#include "os/local_pipe.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "os/process.h"

#ifndef SO_PEERPIDFD
#define SO_PEERPIDFD 77
#endif

namespace tavro::os {
namespace {

constexpr int kListenBacklog = 64;

std::optional<sockaddr_un> socket_address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.empty() || text.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

// Waits until the descriptor is ready; false on a time-out or an error.
bool wait_ready(int fd, short events, std::optional<std::chrono::milliseconds> timeout) {
  pollfd entry{fd, events, 0};
  int millis = timeout ? static_cast<int>(timeout->count()) : -1;
  for (;;) {
    int ready = ::poll(&entry, 1, millis);
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

}  // namespace

LocalConnection& LocalConnection::operator=(LocalConnection&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

LocalConnection::~LocalConnection() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<LocalConnection, int> LocalConnection::connect(const std::filesystem::path& path) {
  auto address = socket_address(path);
  if (!address) return std::unexpected(ENAMETOOLONG);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(errno);
  LocalConnection connection(fd);
  int result;
  do {
    result = ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return std::unexpected(errno);
  return connection;
}

std::optional<PeerCredentials> LocalConnection::peer() const {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials) {
    return std::nullopt;
  }
  return PeerCredentials{.pid = credentials.pid, .uid = credentials.uid};
}

int LocalConnection::open_peer_process() const {
  int pidfd = -1;
  socklen_t size = sizeof pidfd;
  if (::getsockopt(fd_, SOL_SOCKET, SO_PEERPIDFD, &pidfd, &size) == 0 && size == sizeof pidfd && pidfd >= 0) {
    return pidfd;
  }
  // Older kernels: the process that has the peer's id now.
  auto credentials = peer();
  if (!credentials || credentials->pid <= 0) return -1;
  return static_cast<int>(::syscall(SYS_pidfd_open, credentials->pid, 0));
}

bool LocalConnection::read_exact(std::span<std::uint8_t> out,
                                 std::optional<std::chrono::milliseconds> idle_timeout) const {
  std::size_t done = 0;
  while (done < out.size()) {
    if (idle_timeout && !wait_ready(fd_, POLLIN, idle_timeout)) return false;
    ssize_t got = ::read(fd_, out.data() + done, out.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

std::size_t LocalConnection::read_some(std::span<std::uint8_t> out) const {
  for (;;) {
    ssize_t got = ::read(fd_, out.data(), out.size());
    if (got < 0 && errno == EINTR) continue;
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }
}

bool LocalConnection::write_all(std::span<const std::uint8_t> data,
                                std::optional<std::chrono::milliseconds> idle_timeout) const {
  std::size_t done = 0;
  while (done < data.size()) {
    if (idle_timeout && !wait_ready(fd_, POLLOUT, idle_timeout)) return false;
    ssize_t sent =
        ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL | (idle_timeout ? MSG_DONTWAIT : 0));
    if (sent < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (sent <= 0) return false;
    done += static_cast<std::size_t>(sent);
  }
  return true;
}

void LocalConnection::set_send_buffer(int bytes) const {
  ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

std::expected<LocalListener, LocalListener::OpenError> LocalListener::open(const std::filesystem::path& socket_path,
                                                                           const std::filesystem::path& lock_path) {
  auto lock = ExclusiveLock::try_acquire(lock_path);
  if (!lock) {
    OpenFailure failure =
        lock.error() == std::errc::operation_would_block ? OpenFailure::AlreadyServed : OpenFailure::Failed;
    return std::unexpected(OpenError{failure, lock.error().message()});
  }
  auto address = socket_address(socket_path);
  if (!address) return std::unexpected(OpenError{OpenFailure::Failed, "the path is too long"});
  // Whatever socket is there was left by a listener that has ended: the lock is ours.
  struct stat info {};
  if (::lstat(socket_path.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode)) return std::unexpected(OpenError{OpenFailure::Failed, "something else has its name"});
    if (::unlink(socket_path.c_str()) != 0)
      return std::unexpected(OpenError{OpenFailure::Failed, system_error_text(errno)});
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(OpenError{OpenFailure::Failed, system_error_text(errno)});
  // Made private from the first moment: nobody else connects while the mode is being set.
  mode_t old_mask = ::umask(0177);
  int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
  int bind_error = errno;
  ::umask(old_mask);
  if (bound != 0 || ::chmod(socket_path.c_str(), 0600) != 0 || ::listen(fd, kListenBacklog) != 0) {
    int error = bound != 0 ? bind_error : errno;
    ::close(fd);
    return std::unexpected(OpenError{OpenFailure::Failed, system_error_text(error)});
  }
  return LocalListener(std::move(*lock), fd);
}

LocalListener::~LocalListener() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<LocalConnection, int> LocalListener::accept() const {
  for (;;) {
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) return LocalConnection(fd);
    if (errno == EINTR || errno == ECONNABORTED) continue;
    return std::unexpected(errno);
  }
}

}  // namespace tavro::os
