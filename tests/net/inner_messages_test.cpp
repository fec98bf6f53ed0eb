#include <gtest/gtest.h>

#include "crypto/test_hex.h"
#include "net/chat_text.h"
#include "net/inner_messages.h"

namespace tavro::net {
namespace {

using test::from_hex;
using test::to_hex;

TEST(InnerMessages, EveryKindAtAndBelowItsMinimumLength) {
  const std::pair<InnerKind, std::size_t> minimums[] = {
      {InnerKind::ScreenChunk, 10}, {InnerKind::Input, 2}, {InnerKind::Chat, 5},    {InnerKind::Bye, 1},
      {InnerKind::Keepalive, 1},    {InnerKind::Hello, 1}, {InnerKind::ChatAck, 5},
  };
  for (auto [kind, minimum] : minimums) {
    for (std::size_t size = 1; size <= minimum + 1; ++size) {
      Bytes message(size, 0);
      message[0] = static_cast<std::uint8_t>(kind);
      EXPECT_EQ(inner_kind(message).has_value(), size >= minimum) << int(kind) << " size " << size;
    }
  }
  Bytes short_chunk = {1, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(parse_screen_chunk(short_chunk));
  EXPECT_FALSE(parse_chat_message(Bytes{3, 1, 0, 0}));
  EXPECT_FALSE(parse_chat_ack(Bytes{7, 1, 0, 0}));
}

TEST(InnerMessages, EmptyAndUnknownKindsAreIgnored) {
  EXPECT_FALSE(inner_kind(Bytes{}));
  for (int kind : {0, 8, 9, 0x10, 0xFF}) EXPECT_FALSE(inner_kind(Bytes(20, static_cast<std::uint8_t>(kind)))) << kind;
}

TEST(InnerMessages, ScreenChunkLayout) {
  const std::uint8_t data[] = {0xFF, 0xD8};
  Bytes chunk = build_screen_chunk(0x01020304, 0x0506, 0x0708, data);
  EXPECT_EQ(to_hex(chunk), "010403020106050807ffd8");
  auto parsed = parse_screen_chunk(chunk);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->frame, 0x01020304u);
  EXPECT_EQ(parsed->chunk_index, 0x0506);
  EXPECT_EQ(parsed->chunk_count, 0x0708);
  EXPECT_EQ(to_hex(parsed->data), "ffd8");
}

TEST(InnerMessages, ChatAndAckLayouts) {
  Bytes chat = build_chat_message(0x0A0B0C0D, "hi");
  EXPECT_EQ(to_hex(chat), "030d0c0b0a6869");
  auto parsed = parse_chat_message(chat);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->message_id, 0x0A0B0C0Du);
  EXPECT_EQ(decode_chat_text(parsed->text), "hi");

  Bytes ack = build_chat_ack(0x0A0B0C0D);
  EXPECT_EQ(to_hex(ack), "070d0c0b0a");
  EXPECT_EQ(parse_chat_ack(ack), 0x0A0B0C0Du);
}

TEST(InnerMessages, ChatOfFiveBytesCarriesAnEmptyText) {
  auto parsed = parse_chat_message(Bytes{3, 1, 0, 0, 0});
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->message_id, 1u);
  EXPECT_TRUE(parsed->text.empty());
}

TEST(InnerMessages, SignalMessages) {
  EXPECT_EQ(to_hex(build_bye_message()), "04");
  EXPECT_EQ(to_hex(build_keepalive_message()), "05");
  EXPECT_EQ(to_hex(build_hello_message()), "06");
  EXPECT_EQ(inner_kind(build_hello_message()), InnerKind::Hello);
}

TEST(ChatText, InvalidUtf8BecomesReplacementCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"68c3a4", "68c3a4"},                      // valid two-byte sequence kept
      {"f09f9880", "f09f9880"},                  // valid four-byte sequence kept
      {"61ff62", "61efbfbd62"},                  // a byte that never starts a sequence
      {"c0af", "efbfbdefbfbd"},                  // overlong lead: two bad bytes
      {"e08080", "efbfbdefbfbdefbfbd"},          // overlong three-byte form
      {"eda080", "efbfbdefbfbdefbfbd"},          // a surrogate
      {"f4908080", "efbfbdefbfbdefbfbdefbfbd"},  // past U+10FFFF
      {"e29c", "efbfbd"},                        // truncated at the end: one replacement
      {"e29c41", "efbfbd41"},                    // truncated before ASCII
      {"f09f98", "efbfbd"},                      // truncated four-byte sequence
      {"80", "efbfbd"},                          // lone continuation byte
  };
  for (auto [input, expected] : cases) {
    EXPECT_EQ(to_hex(decode_chat_text(from_hex(input))), expected) << input;
  }
}

}  // namespace
}  // namespace tavro::net
