// The primitives against their RFC vectors.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "crypto/aead.h"
#include "crypto/blake2s.h"
#include "crypto/hkdf.h"
#include "crypto/test_hex.h"
#include "crypto/x25519.h"

namespace tavro::crypto {
namespace {

using test::array_from_hex;
using test::from_hex;
using test::to_hex;

TEST(Blake2s, Rfc7693AbcDigest) {
  EXPECT_EQ(to_hex(blake2s_256({as_bytes("abc")})), "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982");
}

TEST(Blake2s, PiecesHashAsTheirConcatenation) {
  EXPECT_EQ(blake2s_256({as_bytes("a"), as_bytes(""), as_bytes("bc")}), blake2s_256({as_bytes("abc")}));
}

// The RFC 7693 Appendix E self-test: a BLAKE2s-256 over unkeyed and keyed digests of every
// output length 16, 20, 28, 32 and input length 0, 3, 64, 65, 255, 1024.
Bytes selftest_sequence(std::size_t length, std::uint32_t seed) {
  Bytes out(length);
  std::uint32_t a = 0xDEAD4BAD * seed;
  std::uint32_t b = 1;
  for (std::size_t i = 0; i < length; ++i) {
    std::uint32_t t = a + b;
    a = b;
    b = t;
    out[i] = static_cast<std::uint8_t>(t >> 24);
  }
  return out;
}

TEST(Blake2s, Rfc7693SelfTestOverKeysAndOutputLengths) {
  Bytes digests;
  for (std::size_t out_length : {16, 20, 28, 32}) {
    for (std::size_t in_length : {0, 3, 64, 65, 255, 1024}) {
      Bytes input = selftest_sequence(in_length, static_cast<std::uint32_t>(in_length));
      Bytes digest(out_length);
      blake2s_keyed_into(ByteView(), input, digest);
      digests.insert(digests.end(), digest.begin(), digest.end());
      Bytes key = selftest_sequence(out_length, static_cast<std::uint32_t>(out_length));
      blake2s_keyed_into(key, input, digest);
      digests.insert(digests.end(), digest.begin(), digest.end());
    }
  }
  EXPECT_EQ(to_hex(blake2s_256({digests})), "6a411f08ce25adcdfb02aba641451cec53c598b24f4fc787fbdc88797f4c1dfe");
}

TEST(Blake2s, KeyedMacWithShortOutputIsNotATruncatedLongOne) {
  std::array<std::uint8_t, 32> key{};
  key[0] = 1;
  auto mac16 = blake2s_keyed<16>(key, as_bytes("data"));
  auto mac32 = blake2s_keyed<32>(key, as_bytes("data"));
  // The output length is a BLAKE2s parameter, so the short MAC differs from a prefix.
  EXPECT_NE(to_hex(mac16), to_hex(mac32).substr(0, 32));
  EXPECT_EQ(mac16, blake2s_keyed<16>(key, as_bytes("data")));
}

TEST(HmacBlake2s, MatchesTheRfc2104Construction) {
  // HMAC(K, m) = H((K ^ opad) || H((K ^ ipad) || m)) with a 64-byte block; keys over the block
  // are hashed first.
  auto reference = [](Bytes key, ByteView message) {
    if (key.size() > 64) {
      Digest32 hashed = blake2s_256({key});
      key.assign(hashed.begin(), hashed.end());
    }
    key.resize(64, 0);
    Bytes inner_pad(64), outer_pad(64);
    for (int i = 0; i < 64; ++i) {
      inner_pad[i] = key[i] ^ 0x36;
      outer_pad[i] = key[i] ^ 0x5c;
    }
    Digest32 inner = blake2s_256({inner_pad, message});
    return blake2s_256({outer_pad, inner});
  };
  for (std::size_t key_length : {0, 32, 64, 65, 100}) {
    Bytes key = selftest_sequence(key_length, 7);
    EXPECT_EQ(hmac_blake2s(key, as_bytes("message")), reference(key, as_bytes("message"))) << key_length;
  }
}

TEST(NoiseHkdf, OutputsChainAsTheNoiseRulesSay) {
  Key32 chaining_key(array_from_hex<32>("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"));
  Bytes input = from_hex("ff");
  Digest32 temp_key = hmac_blake2s(chaining_key.view(), input);
  const std::uint8_t one[] = {1};
  Digest32 out1 = hmac_blake2s(temp_key, one);
  Bytes second_input(out1.begin(), out1.end());
  second_input.push_back(2);
  Digest32 out2 = hmac_blake2s(temp_key, second_input);
  Bytes third_input(out2.begin(), out2.end());
  third_input.push_back(3);
  Digest32 out3 = hmac_blake2s(temp_key, third_input);

  auto [first, second] = noise_hkdf2(chaining_key, input);
  EXPECT_EQ(first.array(), out1);
  EXPECT_EQ(second.array(), out2);
  auto three = noise_hkdf3(chaining_key, input);
  EXPECT_EQ(three[0].array(), out1);
  EXPECT_EQ(three[1].array(), out2);
  EXPECT_EQ(three[2].array(), out3);
}

struct X25519Case {
  const char* scalar;
  const char* u;
  const char* result;
};

TEST(X25519, Rfc7748Vectors) {
  const X25519Case cases[] = {
      // Section 5.2
      {"a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4",
       "e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c",
       "c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552"},
      {"4b66e9d4d1b4673c5ad22691957d6af5c11b6421e0ea01d42ca4169e7918ba0d",
       "e5210f12786811d3f4b7959d0538ae2c31dbe7106fc03c3efc4cd549c715a493",
       "95cbde9476e8907d7aade45cb4b873f88b595a68799fa152e6f8f7647aac7957"},
      // Section 6.1: Alice's key with Bob's public key, and Bob's with Alice's.
      {"77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a",
       "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f",
       "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742"},
      {"5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb",
       "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a",
       "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742"},
  };
  for (const auto& c : cases) {
    auto shared = x25519(Key32(array_from_hex<32>(c.scalar)), PublicKey(array_from_hex<32>(c.u)));
    ASSERT_TRUE(shared.has_value()) << c.scalar;
    EXPECT_EQ(to_hex(shared->array()), c.result);
  }
}

// A digest or any other 32 bytes becomes a public key only on purpose, and a key is read as bytes
// only on purpose.
static_assert(!std::is_convertible_v<Digest32, PublicKey>);
static_assert(!std::is_convertible_v<PublicKey, Digest32>);
static_assert(!std::is_convertible_v<PublicKey, ByteView>);

TEST(X25519, Rfc7748PublicKeys) {
  auto alice =
      public_key_of(Key32(array_from_hex<32>("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a")));
  ASSERT_TRUE(alice.has_value());
  EXPECT_EQ(to_hex(alice->array()), "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
}

TEST(X25519, LowOrderPeerKeysGiveNoSharedSecret) {
  Key32 scalar(array_from_hex<32>("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a"));
  const char* low_order[] = {
      "0000000000000000000000000000000000000000000000000000000000000000",  // 0
      "0100000000000000000000000000000000000000000000000000000000000000",  // 1
      "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",  // p - 1
      "e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800",  // order 8
  };
  for (const char* u : low_order) EXPECT_FALSE(x25519(scalar, PublicKey(array_from_hex<32>(u))).has_value()) << u;
}

// RFC 8439 Appendix A.5: its nonce 00000000 0102030405060708 is the Noise form of the counter
// 0x0807060504030201.
constexpr std::uint64_t kA5Counter = 0x0807060504030201;
constexpr const char* kA5Key = "1c9240a5eb55d38af333888604f6b5f0473917c1402b80099dca5cbc207075c0";
constexpr const char* kA5Aad = "f33388860000000000004e91";
constexpr const char* kA5Sealed =
    "64a0861575861af460f062c79be643bd5e805cfd345cf389f108670ac76c8cb2"
    "4c6cfc18755d43eea09ee94e382d26b0bdb7b73c321b0100d4f03b7f355894cf"
    "332f830e710b97ce98c8a84abd0b948114ad176e008d33bd60f982b1ff37c855"
    "9797a06ef4f0ef61c186324e2b3506383606907b6a7c02b0f9f6157b53c867e4"
    "b9166c767b804d46a59b5216cde7a4e99040c5a40433225ee282a1b0a06c523e"
    "af4534d7f83fa1155b0047718cbc546a0d072b04b3564eea1b422273f548271a"
    "0bb2316053fa76991955ebd63159434ecebb4e466dae5a1073a6727627097a10"
    "49e617d91d361094fa68f0ff77987130305beaba2eda04df997b714d6c6f2c29"
    "a6ad5cb4022b02709b"
    "eead9d67890cbb22392336fea1851f38";
constexpr const char* kA5Plaintext =
    "Internet-Drafts are draft documents valid for a maximum of six months and may be updated, replaced, or "
    "obsoleted by other documents at any time. It is inappropriate to use Internet-Drafts as reference material "
    "or to cite them other than as /\xe2\x80\x9cwork in progress./\xe2\x80\x9d";

TEST(ChaChaPoly, Rfc8439A5SealsAndOpens) {
  Key32 key(array_from_hex<32>(kA5Key));
  Bytes aad = from_hex(kA5Aad);
  ByteView plaintext = as_bytes(kA5Plaintext);
  Bytes sealed(plaintext.size() + kAeadTagBytes);
  ASSERT_TRUE(aead_seal(key, kA5Counter, aad, plaintext, sealed));
  EXPECT_EQ(to_hex(sealed), kA5Sealed);

  Bytes opened(plaintext.size());
  ASSERT_TRUE(aead_open(key, kA5Counter, aad, sealed, opened));
  EXPECT_EQ(std::string(opened.begin(), opened.end()), kA5Plaintext);
}

TEST(ChaChaPoly, RefusesAnyChangeAndWrongSizes) {
  Key32 key(array_from_hex<32>(kA5Key));
  Bytes aad = from_hex(kA5Aad);
  Bytes sealed = from_hex(kA5Sealed);
  Bytes opened(sealed.size() - kAeadTagBytes);
  EXPECT_FALSE(aead_open(key, kA5Counter + 1, aad, sealed, opened));
  EXPECT_FALSE(aead_open(key, kA5Counter, ByteView(), sealed, opened));
  Bytes flipped = sealed;
  flipped.back() ^= 1;
  EXPECT_FALSE(aead_open(key, kA5Counter, aad, flipped, opened));
  Bytes wrong_size(opened.size() + 1);
  EXPECT_FALSE(aead_open(key, kA5Counter, aad, sealed, wrong_size));
  Bytes nothing;
  EXPECT_FALSE(aead_open(key, kA5Counter, aad, ByteView(sealed).first(15), nothing));
  EXPECT_FALSE(aead_seal(key, 0, aad, as_bytes("abc"), wrong_size));
}

TEST(ConstantTimeCompare, NeedsEqualLengthAndBytes) {
  Bytes a = from_hex("0102");
  EXPECT_TRUE(equal_constant_time(a, from_hex("0102")));
  EXPECT_FALSE(equal_constant_time(a, from_hex("0103")));
  EXPECT_FALSE(equal_constant_time(a, from_hex("01")));
  EXPECT_TRUE(equal_constant_time(ByteView(), ByteView()));
}

}  // namespace
}  // namespace tavro::crypto
