#include <gtest/gtest.h>

#include "crypto/test_hex.h"
#include "net/input_event.h"

namespace tavro::net {
namespace {

using test::from_hex;
using test::to_hex;

TEST(InputEvent, ParseTable) {
  struct Case {
    const char* message;
    std::optional<InputEvent> expected;
  };
  // Each message on one line, in its fields.
  // clang-format off
  const Case cases[] = {
      {"", std::nullopt},
      {"02", std::nullopt},
      {"0200" "0000003f" "000080", std::nullopt},  // pointer move one byte short
      {"0200" "0000003f" "0000803f", InputEvent{InputEvent::PointerMove{0.5f, 1.0f}}},
      {"0200" "0000003f" "0000803f" "ff", InputEvent{InputEvent::PointerMove{0.5f, 1.0f}}},  // extra ignored
      {"0200" "000080bf" "0000c03f", InputEvent{InputEvent::PointerMove{-1.0f, 1.5f}}},    // not validated
      {"0201" "00", std::nullopt},
      {"0201" "0001", InputEvent{InputEvent::Button{0, true}}},
      {"0201" "0105", InputEvent{InputEvent::Button{1, true}}},  // any non-zero byte is pressed
      {"0201" "0501", InputEvent{InputEvent::Button{5, true}}},
      {"0201" "0200", InputEvent{InputEvent::Button{2, false}}},
      {"0202" "88", std::nullopt},
      {"0202" "88ff", InputEvent{InputEvent::Wheel{-120}}},
      {"0202" "7800", InputEvent{InputEvent::Wheel{120}}},
      {"0203" "2e00", std::nullopt},
      {"0203" "2e0002", InputEvent{InputEvent::Key{0x2E, true}}},
      {"0203" "410000", InputEvent{InputEvent::Key{0x41, false}}},
      {"0204", std::nullopt},
      {"0204" "0000000000000000", std::nullopt},
      {"02ff" "0000000000000000", std::nullopt},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(parse_input_event(from_hex(c.message)), c.expected) << c.message;
}

TEST(InputEvent, BuildLayouts) {
  EXPECT_EQ(to_hex(build_input_message({InputEvent::PointerMove{0.5f, 1.0f}})), "02000000003f0000803f");
  EXPECT_EQ(to_hex(build_input_message({InputEvent::Button{2, true}})), "02010201");
  EXPECT_EQ(to_hex(build_input_message({InputEvent::Wheel{-240}})), "020210ff");
  EXPECT_EQ(to_hex(build_input_message({InputEvent::Key{0x2E, false}})), "02032e0000");
}

TEST(InputEvent, BuiltMessagesParseBack) {
  const InputEvent events[] = {
      {InputEvent::PointerMove{0.25f, 0.75f}},
      {InputEvent::Button{1, false}},
      {InputEvent::Wheel{-32768}},
      {InputEvent::Key{0xFFFF, true}},
  };
  for (const InputEvent& event : events) EXPECT_EQ(parse_input_event(build_input_message(event)), event);
}

}  // namespace
}  // namespace tavro::net
