#pragma once
// The InputMessage wire form of a remote-control action.
#include <optional>

#include "crypto/bytes.h"
#include "platform/input_event.h"

namespace tavro::net {

using InputEvent = platform::InputEvent;
using platform::mouse_button;
using platform::MouseButton;

// The event of an InputMessage; none when it is shorter than 2 bytes, its event kind is above 3
// or it is shorter than its kind's length. Extra bytes are ignored.
std::optional<InputEvent> parse_input_event(crypto::ByteView message);

// The whole InputMessage for an event, inner kind byte included.
crypto::Bytes build_input_message(const InputEvent& event);

}  // namespace tavro::net
