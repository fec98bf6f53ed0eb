#include "net/held_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/input_event_helpers.h"

namespace tavro::net {
namespace {

using namespace events;

struct HeldCase {
  std::string name;
  std::vector<InputEvent> events;
  std::vector<bool> admitted;
};

TEST(HeldInput, OnlyTheFirstCopyOfAPressOrReleaseReachesTheDesktop) {
  const InputEvent move{InputEvent::PointerMove{0.5f, 0.5f}}, wheel{InputEvent::Wheel{120}};
  const std::vector<HeldCase> cases = {
      {"key copies",
       {key(0x41, true), key(0x41, true), key(0x41, false), key(0x41, false)},
       {true, false, true, false}},
      {"a release of a key that is up", {key(0x41, false)}, {false}},
      {"button copies",
       {button(0, true), button(0, true), button(0, false), button(0, false)},
       {true, false, true, false}},
      {"a release of a button that is up", {button(1, false)}, {false}},
      {"buttons 2 and 7 are one middle button",
       {button(2, true), button(7, true), button(7, false)},
       {true, false, true}},
      {"keys and buttons apart",
       {key(0x10, true), button(0, true), key(0x10, false), button(0, false)},
       {true, true, true, true}},
      {"moves and wheel steps always", {move, move, wheel, wheel}, {true, true, true, true}},
  };
  for (const HeldCase& c : cases) {
    HeldInput held;
    std::vector<bool> admitted;
    for (const InputEvent& event : c.events) admitted.push_back(held.admit(event));
    EXPECT_EQ(admitted, c.admitted) << c.name;
    EXPECT_TRUE(held.empty()) << c.name;
  }
}

}  // namespace
}  // namespace tavro::net
