#include "net/input_event.h"

#include <bit>

#include "base/byte_order.h"
#include "net/constants.h"

namespace tavro::net {
namespace {

std::size_t message_bytes(InputEventKind kind) {
  switch (kind) {
    case InputEventKind::PointerMove: return kPointerMoveMessageBytes;
    case InputEventKind::Button: return kButtonMessageBytes;
    case InputEventKind::Wheel: return kWheelMessageBytes;
    case InputEventKind::Key: return kKeyMessageBytes;
  }
  return SIZE_MAX;
}

crypto::Bytes message_of(InputEventKind kind) {
  crypto::Bytes message(message_bytes(kind), 0);
  message[0] = static_cast<std::uint8_t>(InnerKind::Input);
  message[1] = static_cast<std::uint8_t>(kind);
  return message;
}

}  // namespace

std::optional<InputEvent> parse_input_event(crypto::ByteView message) {
  if (message.size() < kInputMessageMinBytes || message[1] > static_cast<std::uint8_t>(InputEventKind::Key)) {
    return std::nullopt;
  }
  auto kind = static_cast<InputEventKind>(message[1]);
  if (message.size() < message_bytes(kind)) return std::nullopt;
  switch (kind) {
    case InputEventKind::PointerMove:
      return InputEvent{InputEvent::PointerMove{.x = std::bit_cast<float>(read_le<std::uint32_t>(message, 2)),
                                                .y = std::bit_cast<float>(read_le<std::uint32_t>(message, 6))}};
    case InputEventKind::Button:
      return InputEvent{InputEvent::Button{.button = message[2], .pressed = message[3] != 0}};
    case InputEventKind::Wheel:
      return InputEvent{InputEvent::Wheel{.delta = static_cast<std::int16_t>(read_le<std::uint16_t>(message, 2))}};
    case InputEventKind::Key:
      return InputEvent{InputEvent::Key{.vk = read_le<std::uint16_t>(message, 2), .pressed = message[4] != 0}};
  }
  return std::nullopt;
}

crypto::Bytes build_input_message(const InputEvent& event) {
  struct Builder {
    crypto::Bytes operator()(const InputEvent::PointerMove& move) const {
      crypto::Bytes message = message_of(InputEventKind::PointerMove);
      write_le<std::uint32_t>(message, 2, std::bit_cast<std::uint32_t>(move.x));
      write_le<std::uint32_t>(message, 6, std::bit_cast<std::uint32_t>(move.y));
      return message;
    }
    crypto::Bytes operator()(const InputEvent::Button& button) const {
      crypto::Bytes message = message_of(InputEventKind::Button);
      message[2] = button.button;
      message[3] = button.pressed ? 1 : 0;
      return message;
    }
    crypto::Bytes operator()(const InputEvent::Wheel& wheel) const {
      crypto::Bytes message = message_of(InputEventKind::Wheel);
      write_le<std::uint16_t>(message, 2, static_cast<std::uint16_t>(wheel.delta));
      return message;
    }
    crypto::Bytes operator()(const InputEvent::Key& key) const {
      crypto::Bytes message = message_of(InputEventKind::Key);
      write_le<std::uint16_t>(message, 2, key.vk);
      message[4] = key.pressed ? 1 : 0;
      return message;
    }
  };
  return std::visit(Builder{}, event.action);
}

}  // namespace tavro::net
