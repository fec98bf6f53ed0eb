#pragma once
// Short names for the input events of the tests, which open the namespace whole.
#include <cstdint>

#include "net/input_event.h"

namespace tavro::net::events {

inline InputEvent key(std::uint16_t vk, bool pressed) { return {InputEvent::Key{vk, pressed}}; }
inline InputEvent button(std::uint8_t number, bool pressed) { return {InputEvent::Button{number, pressed}}; }
inline InputEvent pointer_move(float x, float y) { return {InputEvent::PointerMove{x, y}}; }
inline InputEvent wheel(std::int16_t delta) { return {InputEvent::Wheel{delta}}; }

}  // namespace tavro::net::events
