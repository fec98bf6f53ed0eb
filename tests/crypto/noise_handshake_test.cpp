#include <gtest/gtest.h>

#include <limits>

#include "crypto/noise_handshake.h"
#include "crypto/test_keys.h"
#include "crypto/x25519.h"

namespace tavro::crypto {
namespace {

constexpr auto key_of = test::key_filled_with;

const std::uint8_t kPrologue[] = {'t', 'e', 's', 't'};

struct Pair {
  NoiseHandshake initiator;
  NoiseHandshake responder;
};

Pair start_pair(const Key32& initiator_psk, const Key32& responder_psk, std::string_view name = kNoiseIkPsk2Name,
                ByteView responder_prologue = kPrologue) {
  bool psk2 = name == kNoiseIkPsk2Name;
  auto initiator =
      NoiseHandshake::start(NoiseRole::Initiator, {.protocol_name = name,
                                                   .prologue = kPrologue,
                                                   .local_static = key_of(1),
                                                   .remote_static = *public_key_of(key_of(2)),
                                                   .psk = psk2 ? std::optional(initiator_psk) : std::nullopt});
  auto responder =
      NoiseHandshake::start(NoiseRole::Responder, {.protocol_name = name,
                                                   .prologue = responder_prologue,
                                                   .local_static = key_of(2),
                                                   .psk = psk2 ? std::optional(responder_psk) : std::nullopt});
  EXPECT_TRUE(initiator && responder);
  return {*initiator, *responder};
}

TEST(NoiseHandshake, ResponderSetsTheRealKeyAfterMessageOne) {
  Pair pair = start_pair(key_of(7), Key32());  // the responder starts with a zero placeholder
  auto message1 = pair.initiator.write_message(std::vector<std::uint8_t>(12, 0xab));
  ASSERT_TRUE(message1);
  EXPECT_EQ(message1->size(), 108u);
  auto payload = pair.responder.read_message(*message1, 256);
  ASSERT_TRUE(payload);
  EXPECT_EQ(*payload, std::vector<std::uint8_t>(12, 0xab));
  EXPECT_EQ(pair.responder.remote_static(), public_key_of(key_of(1)));

  ASSERT_TRUE(pair.responder.set_psk(key_of(7)));
  auto message2 = pair.responder.write_message(ByteView());
  ASSERT_TRUE(message2);
  EXPECT_EQ(message2->size(), 48u);
  ASSERT_TRUE(pair.initiator.read_message(*message2, 256));
  EXPECT_EQ(pair.initiator.handshake_hash(), pair.responder.handshake_hash());

  auto initiator = pair.initiator.into_transport();
  auto responder = pair.responder.into_transport();
  ASSERT_TRUE(initiator && responder);
  const std::uint8_t hello[] = {6};
  std::uint8_t sealed[17];
  std::uint8_t opened[1];
  ASSERT_TRUE(initiator->seal(0, hello, sealed));
  ASSERT_TRUE(responder->open(0, sealed, opened));
  EXPECT_EQ(opened[0], 6);
  // Each direction has its own key: a side cannot open what it sealed itself.
  EXPECT_FALSE(initiator->open(0, sealed, opened));
}

TEST(NoiseHandshake, WrongPresharedKeyFailsOnTheResponderMessage) {
  Pair pair = start_pair(key_of(7), Key32());
  auto message1 = pair.initiator.write_message(ByteView());
  ASSERT_TRUE(message1 && pair.responder.read_message(*message1, 256));
  ASSERT_TRUE(pair.responder.set_psk(key_of(8)));
  auto message2 = pair.responder.write_message(ByteView());
  ASSERT_TRUE(message2);
  EXPECT_FALSE(pair.initiator.read_message(*message2, 256));
  EXPECT_FALSE(pair.initiator.is_finished());
  EXPECT_FALSE(pair.initiator.into_transport());
}

TEST(NoiseHandshake, AnyChangedByteOfMessageOneFails) {
  Pair reference = start_pair(key_of(7), Key32());
  auto message1 = reference.initiator.write_message(std::vector<std::uint8_t>(12, 1));
  ASSERT_TRUE(message1);
  for (std::size_t i = 0; i < message1->size(); ++i) {
    Pair pair = start_pair(key_of(7), Key32());
    Bytes changed = *message1;
    changed[i] ^= 0x01;
    EXPECT_FALSE(pair.responder.read_message(changed, 256)) << "byte " << i;
  }
}

TEST(NoiseHandshake, DifferentProloguesDoNotMeet) {
  const std::uint8_t other[] = {'o', 't', 'h', 'e', 'r'};
  Pair pair = start_pair(key_of(7), key_of(7), kNoiseIkPsk2Name, other);
  auto message1 = pair.initiator.write_message(ByteView());
  ASSERT_TRUE(message1);
  EXPECT_FALSE(pair.responder.read_message(*message1, 256));
}

TEST(NoiseHandshake, PayloadLimitAndTruncation) {
  for (std::size_t length : {0, 255, 256, 257}) {
    Pair pair = start_pair(key_of(7), Key32());
    auto message1 = pair.initiator.write_message(Bytes(length, 3));
    ASSERT_TRUE(message1);
    EXPECT_EQ(pair.responder.read_message(*message1, 256).has_value(), length <= 256) << length;
  }
  Pair pair = start_pair(key_of(7), Key32());
  auto message1 = pair.initiator.write_message(ByteView());
  ASSERT_TRUE(message1);
  for (std::size_t cut : {0, 31, 32, 79, 80, 95}) {
    Pair fresh = start_pair(key_of(7), Key32());
    EXPECT_FALSE(fresh.responder.read_message(ByteView(*message1).first(cut), 256)) << cut;
  }
}

TEST(NoiseHandshake, MessagesOnlyInTurnAndNothingAfterAFailure) {
  Pair pair = start_pair(key_of(7), key_of(7));
  EXPECT_FALSE(pair.responder.write_message(ByteView()));
  EXPECT_FALSE(pair.initiator.read_message(Bytes(48), 256));
  auto message1 = pair.initiator.write_message(ByteView());
  ASSERT_TRUE(message1);
  EXPECT_FALSE(pair.initiator.write_message(ByteView()));
  // A failed read ends the handshake; the intact message cannot be read afterwards.
  EXPECT_FALSE(pair.responder.read_message(Bytes(message1->size()), 256));
  EXPECT_FALSE(pair.responder.read_message(*message1, 256));
  EXPECT_FALSE(pair.responder.set_psk(key_of(7)));
}

TEST(NoiseHandshake, PlainIkNeedsNoPresharedKey) {
  Pair pair = start_pair(Key32(), Key32(), kNoiseIkName);
  EXPECT_FALSE(pair.responder.set_psk(key_of(1)));
  auto message1 = pair.initiator.write_message(ByteView());
  ASSERT_TRUE(message1 && pair.responder.read_message(*message1, 256));
  auto message2 = pair.responder.write_message(ByteView());
  ASSERT_TRUE(message2 && pair.initiator.read_message(*message2, 256));
  EXPECT_TRUE(pair.initiator.into_transport() && pair.responder.into_transport());
}

TEST(NoiseHandshake, StartRefusesSetupsThatDoNotFit) {
  PublicKey remote = *public_key_of(key_of(2));
  struct Case {
    NoiseRole role;
    std::string_view name;
    bool with_remote;
    bool with_psk;
  };
  const Case refused[] = {
      {NoiseRole::Initiator, "Noise_XX_25519_ChaChaPoly_BLAKE2s", true, true},
      {NoiseRole::Initiator, kNoiseIkPsk2Name, true, false},
      {NoiseRole::Initiator, kNoiseIkName, true, true},
      {NoiseRole::Initiator, kNoiseIkPsk2Name, false, true},
      {NoiseRole::Responder, kNoiseIkPsk2Name, true, true},
  };
  for (const Case& c : refused) {
    auto handshake =
        NoiseHandshake::start(c.role, {.protocol_name = c.name,
                                       .local_static = key_of(1),
                                       .remote_static = c.with_remote ? std::optional(remote) : std::nullopt,
                                       .psk = c.with_psk ? std::optional(key_of(3)) : std::nullopt});
    EXPECT_FALSE(handshake) << c.name;
  }
}

TEST(NoiseHandshake, LowOrderRemoteKeyFailsTheFirstMessage) {
  auto initiator = NoiseHandshake::start(
      NoiseRole::Initiator,
      {.protocol_name = kNoiseIkPsk2Name, .local_static = key_of(1), .remote_static = PublicKey{}, .psk = key_of(3)});
  ASSERT_TRUE(initiator);
  EXPECT_FALSE(initiator->write_message(ByteView()));
}

TEST(NoiseTransport, ExplicitCountersOpenInAnyOrder) {
  NoiseTransport sender(key_of(1), key_of(2));
  NoiseTransport receiver(key_of(2), key_of(1));
  std::vector<Bytes> sealed;
  for (std::uint8_t counter = 0; counter < 4; ++counter) {
    const std::uint8_t message[] = {counter};
    Bytes out(1 + kAeadTagBytes);
    ASSERT_TRUE(sender.seal(counter, message, out));
    sealed.push_back(out);
  }
  for (std::uint8_t counter : {3, 0, 2, 1}) {
    std::uint8_t opened[1];
    ASSERT_TRUE(receiver.open(counter, sealed[counter], opened));
    EXPECT_EQ(opened[0], counter);
    EXPECT_FALSE(receiver.open(counter + 1, sealed[counter], opened));
  }
}

TEST(NoiseTransport, NoiseLimits) {
  NoiseTransport transport(key_of(1), key_of(1));
  Bytes largest(kNoiseMaxPlaintextBytes);
  Bytes out(largest.size() + kAeadTagBytes);
  EXPECT_TRUE(transport.seal(0, largest, out));
  Bytes too_large(kNoiseMaxPlaintextBytes + 1);
  Bytes too_large_out(too_large.size() + kAeadTagBytes);
  EXPECT_FALSE(transport.seal(0, too_large, too_large_out));
  const std::uint8_t one[] = {1};
  std::uint8_t one_out[17];
  EXPECT_FALSE(transport.seal(std::numeric_limits<std::uint64_t>::max(), one, one_out));
  EXPECT_TRUE(transport.seal(std::numeric_limits<std::uint64_t>::max() - 1, one, one_out));
}

}  // namespace
}  // namespace tavro::crypto
