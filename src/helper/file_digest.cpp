#include "helper/file_digest.h"

#include <blake2.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace tavro::helper {
namespace {

constexpr std::size_t kDigestChunkBytes = 1 << 20;

}  // namespace

std::optional<crypto::Digest32> descriptor_digest(int fd) {
  blake2s_state state;
  crypto::Digest32 digest{};
  if (blake2s_init(&state, digest.size()) != 0) return std::nullopt;
  std::vector<std::uint8_t> buffer(kDigestChunkBytes);
  for (;;) {
    ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    blake2s_update(&state, buffer.data(), static_cast<std::size_t>(got));
  }
  if (blake2s_final(&state, digest.data(), digest.size()) != 0) return std::nullopt;
  return digest;
}

std::optional<crypto::Digest32> file_digest(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  auto digest = descriptor_digest(fd);
  ::close(fd);
  return digest;
}

std::optional<crypto::Digest32> own_exe_digest_once() {
  // The running image itself, even when its file has been replaced since the start.
  static const std::optional<crypto::Digest32> digest = file_digest("/proc/self/exe");
  return digest;
}

}  // namespace tavro::helper
