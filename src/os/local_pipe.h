#pragma once
// Local pipes: stream Unix sockets at a path. The listener keeps a lock file for its whole
// life, so exactly one listener serves a path; a socket left behind by an ended listener is
// removed before the new one binds. The socket is made 0600: only its owner (root) connects.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "os/exclusive_lock.h"

namespace tavro::os {

struct PeerCredentials {
  pid_t pid = 0;
  uid_t uid = 0;
};

class LocalConnection {
 public:
  explicit LocalConnection(int fd) : fd_(fd) {}
  LocalConnection(LocalConnection&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  LocalConnection& operator=(LocalConnection&& other) noexcept;
  LocalConnection(const LocalConnection&) = delete;
  ~LocalConnection();

  // Fails with the errno value.
  static std::expected<LocalConnection, int> connect(const std::filesystem::path& path);

  // Who is at the other end, as the kernel saw it when the connection was made.
  std::optional<PeerCredentials> peer() const;

  // A process descriptor of the peer; -1 when there is none. The caller closes it.
  int open_peer_process() const;

  // Exactly out.size() bytes. False at the end of the stream, on an error, or when no byte
  // came for idle_timeout (none: wait as long as it takes).
  bool read_exact(std::span<std::uint8_t> out, std::optional<std::chrono::milliseconds> idle_timeout) const;
  // At most out.size() bytes, at least one; 0 at the end or on an error.
  std::size_t read_some(std::span<std::uint8_t> out) const;
  // All of data, never raising SIGPIPE; false on an error or when nothing moved for idle_timeout.
  bool write_all(std::span<const std::uint8_t> data, std::optional<std::chrono::milliseconds> idle_timeout) const;

  void set_send_buffer(int bytes) const;

 private:
  int fd_;
};

class LocalListener {
 public:
  enum class OpenFailure { AlreadyServed, Failed };
  struct OpenError {
    OpenFailure failure;
    std::string text;
  };

  static std::expected<LocalListener, OpenError> open(const std::filesystem::path& socket_path,
                                                      const std::filesystem::path& lock_path);

  LocalListener(LocalListener&& other) noexcept : lock_(std::move(other.lock_)), fd_(std::exchange(other.fd_, -1)) {}
  LocalListener& operator=(LocalListener&&) = delete;
  LocalListener(const LocalListener&) = delete;
  ~LocalListener();

  // Waits for the next client; fails with the errno value.
  std::expected<LocalConnection, int> accept() const;

 private:
  LocalListener(ExclusiveLock lock, int fd) : lock_(std::move(lock)), fd_(fd) {}

  ExclusiveLock lock_;
  int fd_;
};

}  // namespace tavro::os
