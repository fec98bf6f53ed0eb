#include "net/inner_messages.h"

#include <algorithm>

#include "base/byte_order.h"

namespace tavro::net {
namespace {

std::optional<std::size_t> minimum_bytes(std::uint8_t first_byte) {
  switch (static_cast<InnerKind>(first_byte)) {
    case InnerKind::ScreenChunk: return kScreenChunkMinBytes;
    case InnerKind::Input: return kInputMessageMinBytes;
    case InnerKind::Chat: return kChatMessageMinBytes;
    case InnerKind::ChatAck: return kChatAckBytes;
    case InnerKind::Bye:
    case InnerKind::Keepalive:
    case InnerKind::Hello: return kSignalMessageBytes;
  }
  return std::nullopt;
}

bool is_kind(ByteView message, InnerKind kind) { return inner_kind(message) == kind; }

// A message of its kind byte and one u32.
Bytes kind_and_id(InnerKind kind, std::uint32_t id, std::size_t size) {
  Bytes message(size);
  message[0] = static_cast<std::uint8_t>(kind);
  write_le<std::uint32_t>(message, 1, id);
  return message;
}

}  // namespace

std::optional<InnerKind> inner_kind(ByteView message) {
  if (message.empty()) return std::nullopt;
  auto minimum = minimum_bytes(message[0]);
  if (!minimum || message.size() < *minimum) return std::nullopt;
  return static_cast<InnerKind>(message[0]);
}

std::optional<ScreenChunk> parse_screen_chunk(ByteView message) {
  if (!is_kind(message, InnerKind::ScreenChunk)) return std::nullopt;
  return ScreenChunk{.frame = read_le<std::uint32_t>(message, 1),
                     .chunk_index = read_le<std::uint16_t>(message, 5),
                     .chunk_count = read_le<std::uint16_t>(message, 7),
                     .data = message.subspan(kScreenChunkHeaderBytes)};
}

std::optional<ChatMessage> parse_chat_message(ByteView message) {
  if (!is_kind(message, InnerKind::Chat)) return std::nullopt;
  return ChatMessage{.message_id = read_le<std::uint32_t>(message, 1), .text = message.subspan(kChatMessageMinBytes)};
}

std::optional<std::uint32_t> parse_chat_ack(ByteView message) {
  if (!is_kind(message, InnerKind::ChatAck)) return std::nullopt;
  return read_le<std::uint32_t>(message, 1);
}

Bytes build_screen_chunk(std::uint32_t frame, std::uint16_t chunk_index, std::uint16_t chunk_count, ByteView data) {
  Bytes message = kind_and_id(InnerKind::ScreenChunk, frame, kScreenChunkHeaderBytes + data.size());
  write_le<std::uint16_t>(message, 5, chunk_index);
  write_le<std::uint16_t>(message, 7, chunk_count);
  std::copy(data.begin(), data.end(), message.begin() + kScreenChunkHeaderBytes);
  return message;
}

Bytes build_chat_message(std::uint32_t message_id, std::string_view text) {
  Bytes message = kind_and_id(InnerKind::Chat, message_id, kChatMessageMinBytes + text.size());
  std::copy(text.begin(), text.end(), message.begin() + kChatMessageMinBytes);
  return message;
}

Bytes build_chat_ack(std::uint32_t message_id) { return kind_and_id(InnerKind::ChatAck, message_id, kChatAckBytes); }

Bytes build_bye_message() { return {static_cast<std::uint8_t>(InnerKind::Bye)}; }
Bytes build_keepalive_message() { return {static_cast<std::uint8_t>(InnerKind::Keepalive)}; }
Bytes build_hello_message() { return {static_cast<std::uint8_t>(InnerKind::Hello)}; }

}  // namespace tavro::net
