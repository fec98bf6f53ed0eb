#include "crypto/noise_transport.h"

#include <limits>

namespace tavro::crypto {
namespace {

constexpr std::uint64_t kReservedCounter = std::numeric_limits<std::uint64_t>::max();

}  // namespace

bool NoiseTransport::seal(std::uint64_t counter, ByteView plaintext, std::span<std::uint8_t> out) const {
  if (counter == kReservedCounter || plaintext.size() > kNoiseMaxPlaintextBytes) return false;
  return aead_seal(send_key_, counter, ByteView(), plaintext, out);
}

bool NoiseTransport::open(std::uint64_t counter, ByteView ciphertext, std::span<std::uint8_t> out) const {
  if (counter == kReservedCounter || ciphertext.size() > kNoiseMaxMessageBytes) return false;
  return aead_open(receive_key_, counter, ByteView(), ciphertext, out);
}

}  // namespace tavro::crypto
