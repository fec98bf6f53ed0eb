#include "net/udp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

#include "net/constants.h"
#include "net/segment_runs.h"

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

  // A picture's burst of chunks: runs of equal datagrams as one segmented send each, where
  // the kernel takes that, else one system call for many datagrams.
  std::size_t send_batch(std::span<const crypto::ByteView> datagrams, const SocketAddress& destination) override {
    if (!segmenting_) return send_each(datagrams, destination);
    std::size_t sent = 0;
    for (const SegmentRun& run : segment_runs(datagrams)) {
      std::span<const crypto::ByteView> part = datagrams.subspan(run.begin, run.end - run.begin);
      if (part.size() > 1 && segmenting_) {
        SegmentedSend result = send_segmented(part, run.segment_bytes, destination);
        if (result == SegmentedSend::Sent) {
          sent += part.size();
          continue;
        }
        if (result == SegmentedSend::Failed) break;
        // This kernel or route cannot segment (nothing went out): never again on this socket.
        segmenting_ = false;
      }
      std::size_t each = send_each(part, destination);
      sent += each;
      if (each < part.size()) break;
    }
    return sent;
  }

  std::optional<ReceivedDatagram> receive(std::span<std::uint8_t> buffer) override {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    ssize_t got =
        ::recvfrom(fd_.get(), buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&storage), &length);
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
  enum class SegmentedSend { Sent, Refused, Failed };

  // The datagrams as one send the kernel cuts into them: each as long as `segment_bytes`, the last maybe shorter.
  SegmentedSend send_segmented(std::span<const crypto::ByteView> datagrams, std::size_t segment_bytes,
                               const SocketAddress& destination) {
    sockaddr_storage storage;
    socklen_t length = to_sockaddr(destination, storage);
    std::vector<iovec> parts(datagrams.size());
    for (std::size_t i = 0; i < datagrams.size(); ++i) {
      parts[i] = {const_cast<std::uint8_t*>(datagrams[i].data()), datagrams[i].size()};
    }
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(std::uint16_t))> control{};
    msghdr message{};
    message.msg_name = &storage;
    message.msg_namelen = length;
    message.msg_iov = parts.data();
    message.msg_iovlen = parts.size();
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    cmsghdr* segment = CMSG_FIRSTHDR(&message);
    segment->cmsg_level = SOL_UDP;
    segment->cmsg_type = UDP_SEGMENT;
    segment->cmsg_len = CMSG_LEN(sizeof(std::uint16_t));
    auto size = static_cast<std::uint16_t>(segment_bytes);
    std::memcpy(CMSG_DATA(segment), &size, sizeof size);
    ssize_t sent;
    do {
      sent = ::sendmsg(fd_.get(), &message, 0);
    } while (sent < 0 && errno == EINTR);
    if (sent >= 0) return SegmentedSend::Sent;
    bool refused = errno == EINVAL || errno == EIO || errno == ENOPROTOOPT || errno == EOPNOTSUPP;
    return refused ? SegmentedSend::Refused : SegmentedSend::Failed;
  }

  // One system call for many datagrams.
  std::size_t send_each(std::span<const crypto::ByteView> datagrams, const SocketAddress& destination) {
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

  FileDescriptor fd_;
  bool segmenting_ = true;  // until the kernel refuses a segmented send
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
  timeval timeout{.tv_sec = static_cast<time_t>(micros / 1'000'000),
                  .tv_usec = static_cast<suseconds_t>(micros % 1'000'000)};
  ::setsockopt(bound->get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  return adopt_udp_socket(bound->release());
}

std::unique_ptr<DatagramSocket> adopt_udp_socket(int fd) { return std::make_unique<UdpSocket>(fd); }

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
