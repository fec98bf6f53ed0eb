// The handshake routine against the public Noise test vectors: both sides run with the vector's
// keys, and every message and the handshake hash must match.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "crypto/noise_handshake.h"
#include "crypto/test_hex.h"
#include "crypto/x25519.h"

namespace tavro::crypto {
namespace {

using test::array_from_hex;
using test::from_hex;
using test::to_hex;

nlohmann::json load_vectors() {
  std::ifstream file(TAVRO_NOISE_VECTORS);
  return nlohmann::json::parse(file).at("vectors");
}

std::optional<Key32> psk_of(const nlohmann::json& vector, const char* field) {
  if (!vector.contains(field)) return std::nullopt;
  return Key32(array_from_hex<32>(vector.at(field).at(0).get<std::string>()));
}

void check_vector(const nlohmann::json& vector) {
  std::string name = vector.at("protocol_name");
  Bytes initiator_prologue = from_hex(vector.at("init_prologue").get<std::string>());
  Bytes responder_prologue = from_hex(vector.at("resp_prologue").get<std::string>());
  auto initiator = NoiseHandshake::start(
      NoiseRole::Initiator,
      NoiseSetup{.protocol_name = name,
                 .prologue = initiator_prologue,
                 .local_static = Key32(array_from_hex<32>(vector.at("init_static").get<std::string>())),
                 .remote_static = PublicKey(array_from_hex<32>(vector.at("init_remote_static").get<std::string>())),
                 .psk = psk_of(vector, "init_psks"),
                 .ephemeral = Key32(array_from_hex<32>(vector.at("init_ephemeral").get<std::string>()))});
  auto responder = NoiseHandshake::start(
      NoiseRole::Responder,
      NoiseSetup{.protocol_name = name,
                 .prologue = responder_prologue,
                 .local_static = Key32(array_from_hex<32>(vector.at("resp_static").get<std::string>())),
                 .remote_static = std::nullopt,
                 .psk = psk_of(vector, "resp_psks"),
                 .ephemeral = Key32(array_from_hex<32>(vector.at("resp_ephemeral").get<std::string>()))});
  ASSERT_TRUE(initiator && responder);

  const auto& messages = vector.at("messages");
  ASSERT_GE(messages.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    NoiseHandshake& writer = i == 0 ? *initiator : *responder;
    NoiseHandshake& reader = i == 0 ? *responder : *initiator;
    Bytes payload = from_hex(messages[i].at("payload").get<std::string>());
    auto message = writer.write_message(payload);
    ASSERT_TRUE(message) << "message " << i;
    EXPECT_EQ(to_hex(*message), messages[i].at("ciphertext").get<std::string>()) << "message " << i;
    auto read = reader.read_message(*message, 256);
    ASSERT_TRUE(read) << "message " << i;
    EXPECT_EQ(*read, payload);
  }
  ASSERT_TRUE(initiator->is_finished() && responder->is_finished());
  EXPECT_EQ(to_hex(initiator->handshake_hash()), vector.at("handshake_hash").get<std::string>());
  EXPECT_EQ(to_hex(responder->handshake_hash()), vector.at("handshake_hash").get<std::string>());
  EXPECT_EQ(to_hex(responder->remote_static()->array()),
            to_hex(public_key_of(Key32(array_from_hex<32>(vector.at("init_static").get<std::string>())))->array()));

  // Transport messages alternate initiator, responder; each direction counts from 0.
  auto initiator_transport = initiator->into_transport();
  auto responder_transport = responder->into_transport();
  ASSERT_TRUE(initiator_transport && responder_transport);
  std::uint64_t counters[2] = {0, 0};
  for (std::size_t i = 2; i < messages.size(); ++i) {
    bool from_initiator = i % 2 == 0;
    const NoiseTransport& sender = from_initiator ? *initiator_transport : *responder_transport;
    const NoiseTransport& receiver = from_initiator ? *responder_transport : *initiator_transport;
    std::uint64_t counter = counters[from_initiator ? 0 : 1]++;
    Bytes payload = from_hex(messages[i].at("payload").get<std::string>());
    Bytes sealed(payload.size() + kAeadTagBytes);
    ASSERT_TRUE(sender.seal(counter, payload, sealed));
    EXPECT_EQ(to_hex(sealed), messages[i].at("ciphertext").get<std::string>()) << "message " << i;
    Bytes opened(payload.size());
    ASSERT_TRUE(receiver.open(counter, sealed, opened));
    EXPECT_EQ(opened, payload);
  }
}

TEST(NoiseVectors, CoverBothProtocols) {
  std::set<std::string> names;
  for (const auto& vector : load_vectors()) names.insert(vector.at("protocol_name").get<std::string>());
  EXPECT_TRUE(names.contains(std::string(kNoiseIkPsk2Name)));
  EXPECT_TRUE(names.contains(std::string(kNoiseIkName)));
}

TEST(NoiseVectors, HandshakeAndTransportReproduceEveryMessage) {
  for (const auto& vector : load_vectors()) {
    SCOPED_TRACE(vector.at("protocol_name").get<std::string>());
    check_vector(vector);
  }
}

}  // namespace
}  // namespace tavro::crypto
