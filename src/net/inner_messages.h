#pragma once
// Layouts of the inner session messages, the plaintext of a TransportPacket. Parsers check
// kind and minimum length and return views into the message.
#include <cstdint>
#include <optional>
#include <string_view>

#include "crypto/bytes.h"
#include "net/constants.h"

namespace tavro::net {

using crypto::Bytes;
using crypto::ByteView;

// The kind of a message at least as long as its kind's minimum; none for an empty message,
// an unknown kind or a message too short for its kind.
std::optional<InnerKind> inner_kind(ByteView message);

struct ScreenChunk {
  std::uint32_t frame = 0;
  std::uint16_t chunk_index = 0;
  std::uint16_t chunk_count = 0;
  ByteView data;  // at least one byte
};

struct ChatMessage {
  std::uint32_t message_id = 0;
  ByteView text;  // raw bytes: decode_chat_text makes them readable
};

std::optional<ScreenChunk> parse_screen_chunk(ByteView message);
std::optional<ChatMessage> parse_chat_message(ByteView message);
// The echoed message ID of a ChatAck.
std::optional<std::uint32_t> parse_chat_ack(ByteView message);

Bytes build_screen_chunk(std::uint32_t frame, std::uint16_t chunk_index, std::uint16_t chunk_count, ByteView data);
Bytes build_chat_message(std::uint32_t message_id, std::string_view text);
Bytes build_chat_ack(std::uint32_t message_id);
Bytes build_bye_message();
Bytes build_keepalive_message();
Bytes build_hello_message();

}  // namespace tavro::net
