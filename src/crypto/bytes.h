#pragma once
// Fixed-size byte types shared by every crypto wrapper.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tavro::crypto {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

using Digest32 = std::array<std::uint8_t, 32>;

// An X25519 public key: a type of its own, so that a digest or other 32 bytes becomes one only
// on purpose.
class PublicKey {
 public:
  static constexpr std::size_t kBytes = 32;

  PublicKey() = default;
  explicit PublicKey(const std::array<std::uint8_t, kBytes>& bytes) : bytes_(bytes) {}

  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  static constexpr std::size_t size() { return kBytes; }
  ByteView view() const { return ByteView(bytes_); }
  const std::array<std::uint8_t, kBytes>& array() const { return bytes_; }

  friend bool operator==(const PublicKey&, const PublicKey&) = default;

 private:
  std::array<std::uint8_t, kBytes> bytes_{};
};

// Overwrites memory in a way the optimiser keeps.
void wipe(void* data, std::size_t size);

// Equal length and equal bytes, in time that depends only on the length.
bool equal_constant_time(ByteView a, ByteView b);

// A fixed-size secret that is wiped when it goes out of scope.
template <std::size_t N>
class Secret {
 public:
  Secret() { bytes_.fill(0); }
  explicit Secret(const std::array<std::uint8_t, N>& bytes) : bytes_(bytes) {}
  Secret(const Secret& other) = default;
  Secret& operator=(const Secret& other) = default;
  ~Secret() { wipe(bytes_.data(), N); }

  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  static constexpr std::size_t size() { return N; }
  ByteView view() const { return ByteView(bytes_.data(), N); }
  const std::array<std::uint8_t, N>& array() const { return bytes_; }

  friend bool operator==(const Secret& a, const Secret& b) { return equal_constant_time(a.view(), b.view()); }

 private:
  std::array<std::uint8_t, N> bytes_;
};

using Key32 = Secret<32>;

inline ByteView as_bytes(std::string_view text) {
  return ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace tavro::crypto
