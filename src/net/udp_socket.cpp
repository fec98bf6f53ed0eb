#include "net/udp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <utility>
#include <vector>

#include "net/constants.h"

namespace tavro::net {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

class UdpSocket final : public DatagramSocket {
 public:
  explicit UdpSocket(int fd) : fd_(fd) {}

  bool send_to(crypto::ByteView datagram, const SocketAddress& destination) override {
    sockaddr_storage storage;
    socklen_t length = to_sockaddr(destination, storage);
    ssize_t sent;
    do {
      sent = ::sendto(fd_.get(), datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&storage), length);
    } while (sent < 0 && errno == EINTR);
    return sent >= 0;
  }

  // One system call for many datagrams (a picture's burst of chunks).
  std::size_t send_batch(std::span<const crypto::ByteView> datagrams, const SocketAddress& destination) override {
    sockaddr_storage storage;
    socklen_t length = to_sockaddr(destination, storage);
    std::vector<iovec> parts(datagrams.size());
    std::vector<mmsghdr> messages(datagrams.size());
    for (std::size_t i = 0; i < datagrams.size(); ++i) {
      parts[i] = {const_cast<std::uint8_t*>(datagrams[i].data()), datagrams[i].size()};
      messages[i] = {};
      messages[i].msg_hdr.msg_name = &storage;
      messages[i].msg_hdr.msg_namelen = length;
      messages[i].msg_hdr.msg_iov = &parts[i];
      messages[i].msg_hdr.msg_iovlen = 1;
    }
    std::size_t sent = 0;
    while (sent < messages.size()) {
      // The kernel takes at most UIO_MAXIOV messages a call and may take fewer.
      auto count = static_cast<unsigned>(std::min<std::size_t>(messages.size() - sent, UIO_MAXIOV));
      int done = ::sendmmsg(fd_.get(), messages.data() + sent, count, 0);
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) break;
      sent += static_cast<std::size_t>(done);
    }
    return sent;
  }

  std::optional<ReceivedDatagram> receive(std::span<std::uint8_t> buffer) override {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    ssize_t got = ::recvfrom(fd_.get(), buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&storage), &length);
    if (got < 0) return std::nullopt;
    auto source = from_sockaddr(storage);
    if (!source) return std::nullopt;
    return ReceivedDatagram{static_cast<std::size_t>(got), *source};
  }

  std::optional<std::uint16_t> local_port() const override {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    if (::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&storage), &length) != 0) return std::nullopt;
    auto address = from_sockaddr(storage);
    if (!address) return std::nullopt;
    return address->port;
  }

  std::unique_ptr<DatagramSocket> duplicate() const override {
    int fd = ::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    return std::make_unique<UdpSocket>(fd);
  }

 private:
  FileDescriptor fd_;
};

void set_int_option(int fd, int level, int name, int value) {
  ::setsockopt(fd, level, name, &value, sizeof value);  // failures are ignored
}

bool bind_to(int fd, Ipv4 address, std::uint16_t port) {
  sockaddr_storage storage;
  socklen_t length = to_sockaddr(SocketAddress::v4(address, port), storage);
  return ::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) == 0;
}

}  // namespace

std::unique_ptr<DatagramSocket> bind_udp_socket(Ipv4 address) {
  std::optional<FileDescriptor> bound;
  for (std::uint32_t port = kFirstSessionPort; port <= kSessionPortLimit; ++port) {
    std::uint16_t try_port = port == kSessionPortLimit ? 0 : static_cast<std::uint16_t>(port);
    FileDescriptor fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) return nullptr;
    set_int_option(fd.get(), SOL_SOCKET, SO_RCVBUF, kSocketBufferBytes);
    set_int_option(fd.get(), SOL_SOCKET, SO_SNDBUF, kSocketBufferBytes);
    set_int_option(fd.get(), SOL_SOCKET, SO_BROADCAST, 1);
    if (bind_to(fd.get(), address, try_port)) {
      bound.emplace(fd.release());
      break;
    }
  }
  if (!bound) return nullptr;
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(kSocketReadTimeout).count();
  timeval timeout{.tv_sec = static_cast<time_t>(micros / 1'000'000), .tv_usec = static_cast<suseconds_t>(micros % 1'000'000)};
  ::setsockopt(bound->get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  return std::make_unique<UdpSocket>(bound->release());
}

std::optional<Ipv4> local_ipv4() {
  FileDescriptor fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0 || !bind_to(fd.get(), 0, 0)) return std::nullopt;
  sockaddr_storage storage;
  socklen_t length = to_sockaddr(SocketAddress::v4(ipv4_of(192, 0, 2, 1), 9), storage);
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&storage), length) != 0) return std::nullopt;
  sockaddr_storage local{};
  socklen_t local_length = sizeof local;
  if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&local), &local_length) != 0) return std::nullopt;
  auto address = from_sockaddr(local);
  if (!address) return std::nullopt;
  auto v4 = address->ip.ipv4();
  if (!v4 || *v4 == 0) return std::nullopt;
  return v4;
}

}  // namespace tavro::net
