#include "net/input_copies.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "net/input_event_helpers.h"

namespace tavro::net {
namespace {

using namespace std::chrono_literals;
using namespace events;

struct MadeEvent {
  int ms;
  InputEvent event;
};
struct SentEvent {
  int ms;
  InputEvent event;
  friend bool operator==(const SentEvent&, const SentEvent&) = default;
};

void PrintTo(const SentEvent& sent, std::ostream* out) {
  *out << sent.ms << "ms:";
  std::visit(
      [out](const auto& action) {
        using T = std::decay_t<decltype(action)>;
        if constexpr (std::is_same_v<T, InputEvent::Key>) {
          *out << "key " << action.vk << (action.pressed ? " down" : " up");
        } else if constexpr (std::is_same_v<T, InputEvent::Button>) {
          *out << "button " << int(action.button) << (action.pressed ? " down" : " up");
        } else if constexpr (std::is_same_v<T, InputEvent::Wheel>) {
          *out << "wheel " << action.delta;
        } else {
          *out << "move " << action.x << "," << action.y;
        }
      },
      sent.event.action);
}

// Everything sent over 4 s when the events are made at their times and the loop asks for due
// copies every millisecond.
std::vector<SentEvent> sent_over_four_seconds(const std::vector<MadeEvent>& made) {
  InputCopies copies;
  const Instant start{};
  std::vector<SentEvent> sent;
  std::size_t next = 0;
  for (int ms = 0; ms <= 4000; ++ms) {
    Instant now = start + std::chrono::milliseconds(ms);
    for (; next < made.size() && made[next].ms == ms; ++next) {
      for (const InputEvent& event : copies.send(made[next].event, now)) sent.push_back({ms, event});
    }
    for (const InputEvent& event : copies.due(now)) sent.push_back({ms, event});
  }
  return sent;
}

struct CopyCase {
  std::string name;
  std::vector<MadeEvent> made;
  std::vector<SentEvent> sent;
};

TEST(InputCopies, WhatGoesOutAndWhen) {
  const InputEvent a_down = key(0x41, true), a_up = key(0x41, false), shift_down = key(0x10, true),
                   shift_up = key(0x10, false), left_down = button(0, true);
  const std::vector<CopyCase> cases = {
      {"a press three times, 25 ms apart", {{0, a_down}}, {{0, a_down}, {25, a_down}, {50, a_down}}},
      {"a release three times and again after 0.15, 0.5, 1, 2 and 3 s",
       {{0, a_up}},
       {{0, a_up}, {25, a_up}, {50, a_up}, {150, a_up}, {500, a_up}, {1000, a_up}, {2000, a_up}, {3000, a_up}}},
      {"a later event of the same key ends the copies; owed early ones go first",
       {{0, a_down}, {30, a_up}, {600, a_down}},
       {{0, a_down},
        {25, a_down},
        {30, a_down},
        {30, a_up},
        {55, a_up},
        {80, a_up},
        {180, a_up},
        {530, a_up},
        {600, a_down},
        {625, a_down},
        {650, a_down}}},
      {"no event overtakes an earlier one's early copies",
       {{0, shift_down}, {10, a_down}, {20, a_up}, {30, shift_up}},
       {{0, shift_down}, {10, shift_down}, {10, shift_down}, {10, a_down},    {20, a_down},   {20, a_down},
        {20, a_up},      {30, a_up},       {30, a_up},       {30, shift_up},  {55, shift_up}, {80, shift_up},
        {170, a_up},     {180, shift_up},  {520, a_up},      {530, shift_up}, {1020, a_up},   {1030, shift_up},
        {2020, a_up},    {2030, shift_up}, {3020, a_up},     {3030, shift_up}}},
      {"a new press goes after a modifier's release once more while that release has copies owed",
       {{0, shift_up}, {60, a_down}, {3500, left_down}},
       {{0, shift_up},
        {25, shift_up},
        {50, shift_up},
        {60, shift_up},
        {60, a_down},
        {85, a_down},
        {110, a_down},
        {150, shift_up},
        {500, shift_up},
        {1000, shift_up},
        {2000, shift_up},
        {3000, shift_up},
        {3500, left_down},
        {3525, left_down},
        {3550, left_down}}},
      {"not a repeat press, nor after a release of a key that is no modifier",
       {{0, a_down}, {60, shift_up}, {200, a_down}, {300, key(0x42, false)}, {360, key(0x43, true)}},
       {{0, a_down},
        {25, a_down},
        {50, a_down},
        {60, shift_up},
        {85, shift_up},
        {110, shift_up},
        {200, a_down},
        {210, shift_up},
        {300, key(0x42, false)},
        {325, key(0x42, false)},
        {350, key(0x42, false)},
        {360, shift_up},
        {360, key(0x43, true)},
        {385, key(0x43, true)},
        {410, key(0x43, true)},
        {450, key(0x42, false)},
        {560, shift_up},
        {800, key(0x42, false)},
        {1060, shift_up},
        {1300, key(0x42, false)},
        {2060, shift_up},
        {2300, key(0x42, false)},
        {3060, shift_up},
        {3300, key(0x42, false)}}},
      {"moves and wheel steps go once, after the copies owed",
       {{0, left_down}, {5, pointer_move(0.5f, 0.5f)}, {100, wheel(120)}},
       {{0, left_down}, {5, left_down}, {5, left_down}, {5, pointer_move(0.5f, 0.5f)}, {100, wheel(120)}}},
      {"a press of a key that is down is the sender's repeat and goes once",
       {{0, a_down}, {100, a_down}, {140, a_down}},
       {{0, a_down}, {25, a_down}, {50, a_down}, {100, a_down}, {140, a_down}}},
      {"buttons 2 and 7 are both the middle one",
       {{0, button(2, true)}, {10, button(7, false)}},
       {{0, button(2, true)},
        {10, button(2, true)},
        {10, button(2, true)},
        {10, button(7, false)},
        {35, button(7, false)},
        {60, button(7, false)},
        {160, button(7, false)},
        {510, button(7, false)},
        {1010, button(7, false)},
        {2010, button(7, false)},
        {3010, button(7, false)}}},
  };
  for (const CopyCase& c : cases) EXPECT_EQ(sent_over_four_seconds(c.made), c.sent) << c.name;
}

TEST(InputCopies, HoldsDownWhileAKeyOrButtonIsDownAsSent) {
  InputCopies copies;
  Instant now{};
  EXPECT_FALSE(copies.holds_down());
  copies.send(key(0x10, true), now);
  copies.send(button(1, true), now);
  copies.due(now + 10s);  // no copies left, still down
  EXPECT_TRUE(copies.holds_down());
  copies.send(key(0x10, false), now + 10s);
  EXPECT_TRUE(copies.holds_down());
  copies.send(button(1, false), now + 10s);
  EXPECT_FALSE(copies.holds_down());
  copies.send(pointer_move(0.1f, 0.1f), now + 10s);
  EXPECT_FALSE(copies.holds_down());
}

}  // namespace
}  // namespace tavro::net
