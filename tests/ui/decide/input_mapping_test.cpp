// The remote view's input mapping: a frame's recorded events, the picture and bar rectangles,
// TAVRO's windows over the view and the focus state in, the partner's input events and the
// held-down state out.
#include "ui/decide/input_mapping.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ui/decide/picture_rect.h"
#include "ui/decide/virtual_key_table.h"

namespace tavro::ui {
namespace {

using net::InputEvent;
using Events = std::vector<InputEvent>;

// A 1600 by 900 picture in a 1200 by 600 panel at the window's top left: 1066.7 by 600 at 66.7.
const ScreenRect kPanel{ImVec2(0, 0), ImVec2(1200, 600)};
const ScreenRect kPicture = picture_rect(kPanel, ImVec2(1600, 900));
const ScreenRect kBar{ImVec2(400, 0), ImVec2(800, 40)};

ModifierState shift() { return {.shift = true}; }
ModifierState ctrl() { return {.ctrl = true}; }

FrameEvent moved(float x, float y) { return {FrameEvent::PointerMoved{ImVec2(x, y)}}; }
FrameEvent button(PointerButton b, bool pressed, float x, float y, ModifierState m = {}) {
  return {FrameEvent::Button{b, pressed, ImVec2(x, y), m}};
}
FrameEvent wheel(float delta, ImVec2 at = ImVec2(600, 300)) { return {FrameEvent::Wheel{delta, at}}; }
FrameEvent key(SDL_Keycode code, bool pressed, ModifierState m = {}, bool repeat = false) {
  return {FrameEvent::Key{code, pressed, repeat, m}};
}

InputEvent button_event(std::uint8_t b, bool pressed) { return {InputEvent::Button{b, pressed}}; }
InputEvent key_event(std::uint16_t vk, bool pressed) { return {InputEvent::Key{vk, pressed}}; }
InputEvent wheel_event(std::int16_t delta) { return {InputEvent::Wheel{delta}}; }

RemoteViewGeometry view(bool focused = false) {
  RemoteViewGeometry geometry;
  geometry.picture = kPicture;
  geometry.bar = kBar;
  geometry.hovered = true;
  geometry.focused = focused;
  return geometry;
}

// The same view with the About window over the picture's left part and the chat panel to the
// right of the view's area.
const ScreenRect kAbout{ImVec2(150, 60), ImVec2(570, 300)};
const ScreenRect kViewArea{ImVec2(0, 0), ImVec2(1200, 600)};
RemoteViewGeometry covered_view() {
  RemoteViewGeometry geometry = view();
  geometry.panel = kViewArea;
  geometry.windows_over = {kAbout};
  return geometry;
}

MappedInput map(std::vector<FrameEvent> events, const RemoteViewGeometry& geometry = view(),
                ForwardedInput forwarded = {}, ModifierState at_end = {}) {
  return map_frame_input({std::move(events), at_end}, geometry, std::move(forwarded));
}

void expect_moves_near(const Events& got, const std::vector<std::pair<float, float>>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    const auto* move = std::get_if<InputEvent::PointerMove>(&got[i].action);
    ASSERT_NE(move, nullptr) << i;
    EXPECT_NEAR(move->x, expected[i].first, 1e-4) << i;
    EXPECT_NEAR(move->y, expected[i].second, 1e-4) << i;
  }
}

TEST(PictureRect, AsLargeAsThePanelAllowsUndistortedAndCentred) {
  EXPECT_NEAR(kPicture.min.x, 66.67f, 0.01f);
  EXPECT_NEAR(kPicture.width(), 1066.67f, 0.01f);
  EXPECT_EQ(kPicture.min.y, 0.0f);
  EXPECT_EQ(kPicture.height(), 600.0f);
  // Enlarged as well as reduced.
  ScreenRect small = picture_rect({ImVec2(10, 20), ImVec2(410, 320)}, ImVec2(100, 100));
  EXPECT_EQ(small.min.x, 60.0f);
  EXPECT_EQ(small.width(), 300.0f);
}

TEST(MapFrameInput, PointerMovesInsideThePictureGoOutAsItsFractions) {
  struct Case {
    const char* name;
    ImVec2 at;
    bool sent;
  };
  float right = kPicture.max.x, left = kPicture.min.x;
  const std::vector<Case> cases = {
      {"top-left corner (edges are inside)", ImVec2(left, 0), true},
      {"bottom-right corner", ImVec2(right, 600), true},
      {"centre", ImVec2(600, 300), true},
      {"band on the left", ImVec2(left - 1, 300), false},
      {"band on the right", ImVec2(right + 1, 300), false},
      {"under the bar", ImVec2(600, 20), false},
      {"the bar's lower edge", ImVec2(600, 40), false},
      {"below the bar", ImVec2(600, 41), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MappedInput mapped = map({moved(c.at.x, c.at.y)});
    if (!c.sent) {
      EXPECT_TRUE(mapped.events.empty());
      EXPECT_FALSE(mapped.forwarded.last_pointer.has_value());
      continue;
    }
    expect_moves_near(mapped.events, {{(c.at.x - left) / kPicture.width(), c.at.y / 600.0f}});
    ASSERT_TRUE(mapped.forwarded.last_pointer.has_value());
    EXPECT_EQ(mapped.forwarded.last_pointer->x, c.at.x);
  }
}

TEST(MapFrameInput, AMoveGoesOutOnlyWhenThePointerMovedAndHoversTheView) {
  MappedInput mapped = map({moved(300, 300), moved(300, 300), moved(400, 300), moved(300, 300)});
  EXPECT_EQ(mapped.events.size(), 3u);
  // Held still over frames: nothing more.
  EXPECT_TRUE(map({moved(300, 300)}, view(), mapped.forwarded).events.empty());
  // Another window over the pointer.
  RemoteViewGeometry covered = view();
  covered.hovered = false;
  EXPECT_TRUE(map({moved(500, 300), wheel(120)}, covered).events.empty());
}

TEST(MapFrameInput, AClickGoesOutAsAMoveThenTheButton) {
  MappedInput mapped = map({button(PointerButton::Primary, true, kPicture.min.x, 0)});
  ASSERT_EQ(mapped.events.size(), 2u);
  expect_moves_near({mapped.events[0]}, {{0, 0}});
  EXPECT_EQ(mapped.events[1], button_event(0, true));
  EXPECT_FALSE(mapped.forwarded.last_pointer.has_value());  // a button's move does not count
  for (auto [b, number] : {std::pair{PointerButton::Secondary, 1}, std::pair{PointerButton::Middle, 2}}) {
    Events events = map({button(b, true, 600, 300), button(b, false, 600, 300)}).events;
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1], button_event(static_cast<std::uint8_t>(number), true));
    EXPECT_EQ(events[3], button_event(static_cast<std::uint8_t>(number), false));
  }
}

TEST(MapFrameInput, ReleasesGoOutOnlyForPressesThatWent) {
  // Pressed on the picture, released in the band: the release's move lies outside 0 to 1.
  MappedInput pressed = map({button(PointerButton::Primary, true, 600, 300)});
  EXPECT_TRUE(pressed.forwarded.held_down.buttons[0]);
  MappedInput released = map({button(PointerButton::Primary, false, 10, 300)}, view(), pressed.forwarded);
  ASSERT_EQ(released.events.size(), 2u);
  EXPECT_LT(std::get<InputEvent::PointerMove>(released.events[0].action).x, 0.0f);
  EXPECT_EQ(released.events[1], button_event(0, false));
  EXPECT_FALSE(released.forwarded.held_down.buttons[0]);
  // Pressed in the band or under the bar, or the extra buttons: nothing either way.
  EXPECT_TRUE(map({button(PointerButton::Primary, true, 10, 300), button(PointerButton::Primary, false, 600, 300)})
                  .events.empty());
  EXPECT_TRUE(map({button(PointerButton::Secondary, true, 600, 10), button(PointerButton::Secondary, false, 600, 300)})
                  .events.empty());
  EXPECT_TRUE(map({button(PointerButton::Extra1, true, 600, 300), button(PointerButton::Extra2, true, 600, 300)})
                  .events.empty());
  // A key released that was never sent down.
  EXPECT_TRUE(map({key(SDLK_a, false)}).events.empty());
}

TEST(PressGoes, ToThePartnerOnlyOverThePictureWithNothingOfTavroOverItOrHoldingTheMouse) {
  struct Case {
    const char* name;
    ImVec2 at;
    PressGoes goes;
    bool held_here = false;
    bool held_elsewhere = false;
  };
  const std::vector<Case> cases = {
      {"the picture", ImVec2(600, 350), PressGoes::ToPartner},
      {"the picture's top-left corner", ImVec2(kPicture.min.x, 41), PressGoes::ToPartner},
      {"just below the About window", ImVec2(300, 301), PressGoes::ToPartner},
      {"the About window over the picture", ImVec2(300, 200), PressGoes::Here},
      {"the About window's edge", ImVec2(570, 300), PressGoes::Here},
      {"the About window over the band", ImVec2(155, 200), PressGoes::Here},
      {"the bar", ImVec2(600, 20), PressGoes::Here},
      {"the band beside the picture", ImVec2(30, 350), PressGoes::Nowhere},
      {"the chat panel's edge, where the view ends", ImVec2(1200, 350), PressGoes::Here},
      {"the chat panel", ImVec2(1250, 350), PressGoes::Here},
      {"the picture while a button of TAVRO's is down", ImVec2(600, 350), PressGoes::Here, true},
      {"the picture while the chat panel's edge is dragged", ImVec2(600, 350), PressGoes::Here, false, true},
  };
  for (const Case& c : cases) {
    RemoteViewGeometry geometry = covered_view();
    geometry.mouse_held_elsewhere = c.held_elsewhere;
    EXPECT_EQ(press_goes(geometry, c.at, c.held_here), c.goes) << c.name;
  }
  // Moves go out exactly where presses go to the partner, and while the view is hovered.
  for (const Case& c : cases) {
    RemoteViewGeometry geometry = covered_view();
    geometry.mouse_held_elsewhere = c.held_elsewhere;
    EXPECT_EQ(move_goes_out(geometry, c.at, c.held_here), c.goes == PressGoes::ToPartner) << c.name;
    geometry.hovered = false;
    EXPECT_FALSE(move_goes_out(geometry, c.at, c.held_here)) << c.name;
  }
}

TEST(MapFrameInput, AClickOnTavrosOwnWindowOverThePictureStaysHere) {
  MappedInput about = map({moved(300, 200), button(PointerButton::Primary, true, 300, 200),
                           button(PointerButton::Primary, false, 300, 200), wheel(120, ImVec2(300, 200))},
                          covered_view());
  EXPECT_TRUE(about.events.empty());
  EXPECT_EQ(about.forwarded.held_here, ButtonsHeldHere{});
  // The picture beside it is still the partner's, in the same frame.
  Events picture =
      map({button(PointerButton::Secondary, true, 800, 350), button(PointerButton::Secondary, false, 800, 350)},
          covered_view(), about.forwarded)
          .events;
  ASSERT_EQ(picture.size(), 4u);
  EXPECT_EQ(picture[1], button_event(1, true));
  EXPECT_EQ(picture[3], button_event(1, false));
}

TEST(MapFrameInput, ADragThatBeganOnTavrosOwnThingsStaysHereUntilItsRelease) {
  // The About window dragged by its title across the picture, over two frames.
  MappedInput pressed = map({button(PointerButton::Primary, true, 300, 70), moved(600, 350)}, covered_view());
  EXPECT_TRUE(pressed.events.empty());
  EXPECT_TRUE(pressed.forwarded.held_here[0]);
  // Another button pressed on the picture meanwhile stays here too, and its release.
  MappedInput dragged =
      map({moved(700, 400), button(PointerButton::Secondary, true, 700, 400), moved(710, 400),
           button(PointerButton::Secondary, false, 710, 400), button(PointerButton::Primary, false, 720, 400)},
          covered_view(), pressed.forwarded);
  EXPECT_TRUE(dragged.events.empty());
  EXPECT_EQ(dragged.forwarded.held_here, ButtonsHeldHere{});
  // Released: the pointer is the partner's again.
  EXPECT_EQ(map({moved(730, 400)}, covered_view(), dragged.forwarded).events.size(), 1u);
  // The chat panel's edge, pressed beyond the view's area and dragged onto the picture.
  MappedInput edge =
      map({button(PointerButton::Primary, true, 1200, 300), moved(1100, 300), moved(900, 300)}, covered_view());
  EXPECT_TRUE(edge.events.empty());
  // A drag the toolkit sees under way, begun before the view looked at the pointer.
  RemoteViewGeometry held = covered_view();
  held.mouse_held_elsewhere = true;
  EXPECT_TRUE(map({moved(800, 350), button(PointerButton::Primary, true, 800, 350)}, held).events.empty());
  // Losing the focus lets go of what TAVRO held: the releases may never come.
  MappedInput lost = map({FrameEvent{FrameEvent::FocusLost{}}}, covered_view(), edge.forwarded);
  EXPECT_EQ(lost.forwarded.held_here, ButtonsHeldHere{});
  EXPECT_EQ(map({moved(800, 350)}, covered_view(), lost.forwarded).events.size(), 1u);
}

TEST(MapFrameInput, APressSentDownIsReleasedWhereverItEnds) {
  // Pressed on the picture, released over the About window: the partner gets the release.
  MappedInput pressed = map({button(PointerButton::Middle, true, 800, 350)}, covered_view());
  MappedInput released =
      map({moved(300, 200), button(PointerButton::Middle, false, 300, 200)}, covered_view(), pressed.forwarded);
  ASSERT_EQ(released.events.size(), 2u);
  EXPECT_EQ(released.events[1], button_event(2, false));
  EXPECT_EQ(released.forwarded.held_down, HeldDown{});
}

TEST(MapFrameInput, WheelAmountsInTheirUnitsBoundedAndCutTowardZero) {
  struct Case {
    float amount;
    WheelUnit unit;
    std::optional<std::int16_t> sent;
  };
  const std::vector<Case> cases = {
      {1, WheelUnit::Lines, 120},     {-1, WheelUnit::Lines, -120},   {30, WheelUnit::Lines, 3000},
      {-30, WheelUnit::Lines, -3000}, {1, WheelUnit::Pages, 360},     {10, WheelUnit::Points, 20},
      {0.2f, WheelUnit::Points, {}},  {-0.6f, WheelUnit::Points, -1}, {0.05f, WheelUnit::Lines, 6},
      {0, WheelUnit::Lines, {}},      {NAN, WheelUnit::Lines, {}},    {1e30f, WheelUnit::Pages, 3000},
  };
  for (const Case& c : cases) {
    float delta = wheel_delta(c.amount, c.unit);
    EXPECT_EQ(wheel_value(delta), c.sent) << c.amount;
    Events events = map({wheel(delta)}).events;
    EXPECT_EQ(events, c.sent ? Events{wheel_event(*c.sent)} : Events{}) << c.amount;
  }
  // Over the bar the wheel stays here; over the bands it is the partner's.
  EXPECT_TRUE(map({wheel(120, ImVec2(600, 20))}).events.empty());
  EXPECT_EQ(map({wheel(120, ImVec2(10, 300))}).events, Events{wheel_event(120)});
}

TEST(VirtualKeyFor, TheTableAndNothingElse) {
  const std::vector<std::pair<SDL_Keycode, std::uint16_t>> table = {
      {SDLK_DOWN, 0x28},      {SDLK_LEFT, 0x25},   {SDLK_RIGHT, 0x27},       {SDLK_UP, 0x26},
      {SDLK_ESCAPE, 0x1B},    {SDLK_TAB, 0x09},    {SDLK_BACKSPACE, 0x08},   {SDLK_RETURN, 0x0D},
      {SDLK_SPACE, 0x20},     {SDLK_INSERT, 0x2D}, {SDLK_DELETE, 0x2E},      {SDLK_HOME, 0x24},
      {SDLK_END, 0x23},       {SDLK_PAGEUP, 0x21}, {SDLK_PAGEDOWN, 0x22},    {SDLK_COMMA, 0xBC},
      {SDLK_BACKSLASH, 0xDC}, {SDLK_SLASH, 0xBF},  {SDLK_LEFTBRACKET, 0xDB}, {SDLK_RIGHTBRACKET, 0xDD},
      {SDLK_BACKQUOTE, 0xC0}, {SDLK_MINUS, 0xBD},  {SDLK_PERIOD, 0xBE},      {SDLK_EQUALS, 0xBB},
      {SDLK_SEMICOLON, 0xBA}, {SDLK_QUOTE, 0xDE},  {SDLK_0, 0x30},           {SDLK_9, 0x39},
      {SDLK_a, 0x41},         {SDLK_z, 0x5A},      {SDLK_m, 0x4D},           {SDLK_F1, 0x70},
      {SDLK_F12, 0x7B},       {SDLK_F5, 0x74},
  };
  for (auto [code, vk] : table) EXPECT_EQ(virtual_key_for(code), vk) << code;
  for (SDL_Keycode dropped :
       std::vector<SDL_Keycode>{SDLK_COPY, SDLK_CUT, SDLK_PASTE, SDLK_COLON, SDLK_QUESTION, SDLK_EXCLAIM, SDLK_PLUS,
                                SDLK_F13, SDLK_F24, SDLK_KP_ENTER, SDLK_KP_5, SDLK_LSHIFT, SDLK_RCTRL, SDLK_LALT,
                                SDLK_LGUI, SDLK_CAPSLOCK, SDLK_PRINTSCREEN, 0xE9, 0x20AC}) {
    EXPECT_FALSE(virtual_key_for(dropped).has_value()) << dropped;
  }
}

TEST(MapFrameInput, ModifiersGoOutBeforeTheKeysTheyChangeShiftCtrlAltInThatOrder) {
  // Each key event brings its own modifiers: Ctrl+C typed within one frame stays Ctrl+C.
  EXPECT_EQ(map({key(SDLK_LCTRL, true, ctrl()), key(SDLK_c, true, ctrl()), key(SDLK_c, false, ctrl()),
                 key(SDLK_LCTRL, false, {})})
                .events,
            (Events{key_event(0x11, true), key_event(0x43, true), key_event(0x43, false), key_event(0x11, false)}));
  EXPECT_EQ(map({key(SDLK_LSHIFT, true, shift()), key(SDLK_a, true, shift())}, view(), {}, shift()).events,
            (Events{key_event(0x10, true), key_event(0x41, true)}));
  // Ctrl and Alt pressed together, noticed at the frame's end.
  ModifierState both{.alt = true, .ctrl = true};
  EXPECT_EQ(map({}, view(), {}, both).events, (Events{key_event(0x11, true), key_event(0x12, true)}));
  // A click made with Ctrl held.
  Events click = map({button(PointerButton::Primary, true, 600, 300, ctrl())}, view(), {}, ctrl()).events;
  ASSERT_EQ(click.size(), 3u);
  EXPECT_EQ(click[0], key_event(0x11, true));
  // The command keys are not compared.
  EXPECT_TRUE(map({}, view(), {}, ModifierState{.command = true}).events.empty());
}

TEST(MapFrameInput, ATextBoxWithTheKeyboardGetsTheKeysAndThePartnerItsReleases) {
  MappedInput typing =
      map({key(SDLK_LSHIFT, true, shift()), key(SDLK_a, true, shift()), moved(600, 300)}, view(), {}, shift());
  ASSERT_EQ(typing.forwarded.held_down.keys, std::vector<std::uint16_t>{0x41});
  // The box takes the keyboard: Enter sends the chat, the partner gets only releases (the
  // key, then Shift), and the pointer still moves the partner's.
  MappedInput focused = map({key(SDLK_RETURN, true, shift()), key(SDLK_RETURN, false, shift()), moved(610, 300)},
                            view(true), typing.forwarded, shift());
  ASSERT_EQ(focused.events.size(), 3u);
  EXPECT_EQ(focused.events[0], key_event(0x41, false));
  EXPECT_EQ(focused.events[1], key_event(0x10, false));
  EXPECT_TRUE(std::holds_alternative<InputEvent::PointerMove>(focused.events[2].action));
  EXPECT_TRUE(focused.forwarded.held_down.keys.empty());
  // Still focused: nothing more, not even the modifiers.
  EXPECT_TRUE(map({key(SDLK_b, true, shift())}, view(true), focused.forwarded, shift()).events.empty());
  // Focus back on the picture: the modifier still held goes out again; the release of the
  // key typed into the box does not.
  EXPECT_EQ(map({key(SDLK_b, false, shift())}, view(), focused.forwarded, shift()).events,
            Events{key_event(0x10, true)});
}

TEST(MapFrameInput, RepeatsGoOutOnlyForKeysSentDown) {
  MappedInput down = map({key(SDLK_x, true)});
  Events repeats = map({key(SDLK_x, true, {}, true), key(SDLK_x, true, {}, true)}, view(), down.forwarded).events;
  EXPECT_EQ(repeats, (Events{key_event(0x58, true), key_event(0x58, true)}));
  EXPECT_TRUE(map({key(SDLK_y, true, {}, true)}).events.empty());
}

TEST(MapFrameInput, LosingTheFocusOrThePictureReleasesEverythingHeld) {
  MappedInput held = map({key(SDLK_LCTRL, true, ctrl()), key(SDLK_LEFT, true, ctrl()), key(SDLK_DELETE, true, ctrl()),
                          button(PointerButton::Middle, true, 600, 300, ctrl())},
                         view(), {}, ctrl());
  const Events releases{key_event(0x2E, false), key_event(0x25, false), button_event(2, false), key_event(0x11, false)};
  EXPECT_EQ(map({FrameEvent{FrameEvent::FocusLost{}}}, view(), held.forwarded).events, releases);
  // No picture (none yet, or a texture lost) or one under a point: only the releases.
  RemoteViewGeometry none = view();
  none.picture.reset();
  RemoteViewGeometry tiny = view();
  tiny.picture = ScreenRect{ImVec2(5, 5), ImVec2(5.5f, 300)};
  for (const RemoteViewGeometry& geometry : {none, tiny}) {
    MappedInput mapped =
        map({moved(5, 100), key(SDLK_a, true), button(PointerButton::Primary, true, 5, 100)}, geometry, held.forwarded);
    EXPECT_EQ(mapped.events, releases);
    EXPECT_EQ(mapped.forwarded.held_down, HeldDown{});
    EXPECT_TRUE(map({key(SDLK_a, true), wheel(120)}, geometry).events.empty());
  }
}

}  // namespace
}  // namespace tavro::ui
