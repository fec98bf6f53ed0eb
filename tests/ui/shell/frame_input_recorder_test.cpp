// The shell's record of a frame's input, from SDL events made here.
#include "ui/shell/frame_input_recorder.h"

#include <gtest/gtest.h>

namespace tavro::ui {
namespace {

SDL_Event wheel_event(float precise, std::uint32_t direction) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.preciseY = precise;
  event.wheel.y = static_cast<std::int32_t>(precise);
  event.wheel.direction = direction;
  event.wheel.mouseX = 30;
  event.wheel.mouseY = 40;
  return event;
}

SDL_Event key_event(SDL_Keycode code, bool down, std::uint16_t mod, bool repeat = false) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.keysym.sym = code;
  event.key.keysym.mod = mod;
  event.key.repeat = repeat ? 1 : 0;
  return event;
}

SDL_Event button_event(std::uint8_t button, bool down, std::int32_t x, std::int32_t y) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = button;
  event.button.x = x;
  event.button.y = y;
  return event;
}

TEST(FrameInputRecorder, WheelInHundredTwentiethsFromThePreciseValueFlippedBack) {
  FrameInputRecorder recorder;
  recorder.record(wheel_event(1.0f, SDL_MOUSEWHEEL_NORMAL));
  recorder.record(wheel_event(-0.5f, SDL_MOUSEWHEEL_NORMAL));
  recorder.record(wheel_event(1.0f, SDL_MOUSEWHEEL_FLIPPED));
  FrameInput input = recorder.take();
  ASSERT_EQ(input.events.size(), 3u);
  const std::vector<float> expected{120.0f, -60.0f, -120.0f};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& wheel = std::get<FrameEvent::Wheel>(input.events[i].event);
    EXPECT_EQ(wheel.delta, expected[i]);
    ASSERT_TRUE(wheel.position.has_value());
    EXPECT_EQ(wheel.position->x, 30);
  }
}

TEST(FrameInputRecorder, KeysAndButtonsCarryTheModifiersOfTheirMoment) {
  FrameInputRecorder recorder;
  recorder.record(key_event(SDLK_LCTRL, true, KMOD_LCTRL));
  recorder.record(button_event(SDL_BUTTON_RIGHT, true, 5, 6));
  recorder.record(key_event(SDLK_c, true, KMOD_LCTRL | KMOD_LSHIFT, true));
  recorder.record(key_event(SDLK_LCTRL, false, KMOD_LSHIFT));
  FrameInput input = recorder.take();
  ASSERT_EQ(input.events.size(), 4u);
  EXPECT_TRUE(std::get<FrameEvent::Key>(input.events[0].event).modifiers.ctrl);
  const auto& click = std::get<FrameEvent::Button>(input.events[1].event);
  EXPECT_EQ(click.button, PointerButton::Secondary);
  EXPECT_TRUE(click.pressed);
  EXPECT_TRUE(click.modifiers.ctrl);
  EXPECT_EQ(click.position.y, 6);
  const auto& c = std::get<FrameEvent::Key>(input.events[2].event);
  EXPECT_EQ(c.keycode, SDLK_c);
  EXPECT_TRUE(c.repeat);
  EXPECT_TRUE(c.modifiers.ctrl && c.modifiers.shift);
  EXPECT_EQ(input.modifiers, (ModifierState{.shift = true}));
  // The next frame starts empty with the modifiers as they are.
  FrameInput next = recorder.take();
  EXPECT_TRUE(next.events.empty());
  EXPECT_EQ(next.modifiers, (ModifierState{.shift = true}));
}

TEST(FrameInputRecorder, LosingTheFocusLetsTheModifiersGo) {
  FrameInputRecorder recorder;
  recorder.record(key_event(SDLK_LALT, true, KMOD_LALT));
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  recorder.record(focus);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;  // not the remote view's
  recorder.record(text);
  FrameInput input = recorder.take();
  ASSERT_EQ(input.events.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<FrameEvent::FocusLost>(input.events[1].event));
  EXPECT_EQ(input.modifiers, ModifierState{});
}

// The toolkit's buttons as the recorded events leave them, whatever SDL's own state says.
TEST(FrameInputRecorder, ButtonsAreDownByTheEventsAndLetGoWithTheFocus) {
  FrameInputRecorder recorder;
  for (int button = 0; button < 3; ++button) EXPECT_FALSE(recorder.button_down(button));
  recorder.record(button_event(SDL_BUTTON_LEFT, true, 5, 5));
  recorder.record(button_event(SDL_BUTTON_MIDDLE, true, 5, 5));
  recorder.record(button_event(SDL_BUTTON_X1, true, 5, 5));
  recorder.take();  // held down from frame to frame
  EXPECT_TRUE(recorder.button_down(0));
  EXPECT_FALSE(recorder.button_down(1));
  EXPECT_TRUE(recorder.button_down(2));
  recorder.record(button_event(SDL_BUTTON_LEFT, false, 5, 5));
  EXPECT_FALSE(recorder.button_down(0));
  recorder.record(button_event(SDL_BUTTON_RIGHT, true, 5, 5));
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  recorder.record(focus);
  for (int button = 0; button < 3; ++button) EXPECT_FALSE(recorder.button_down(button)) << button;
}

}  // namespace
}  // namespace tavro::ui
