// The window shell on a real X server (run by run_under_xvfb.sh): wake-ups, deadlines,
// window commands, textures and the picture read back, on each drawing layer.
#include "ui/shell/window_shell.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui_stdlib.h>

#include <functional>
#include <string>
#include <thread>

#include "main/software_drawing.h"
#include "ui/shell/drawable_text.h"
#include "ui/shell/fonts.h"

namespace tavro::ui {
namespace {

// SDL's X11 driver does not always come back after a full shut-down inside one process (a
// window process starts it once); keeping the video system up across the tests avoids that.
class VideoSystemUp : public ::testing::Environment {
 public:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "x11", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
  }
  void TearDown() override { SDL_Quit(); }
};
const auto* const video_system_up = ::testing::AddGlobalTestEnvironment(new VideoSystemUp);

// An application made of one function a frame; the frame number counts from 1.
class ScriptedApp final : public Application {
 public:
  explicit ScriptedApp(std::function<void(std::uint64_t, GuiContext&)> frame) : frame_(std::move(frame)) {}
  void update(GuiContext& context) override { frame_(++frames, context); }
  std::uint64_t frames = 0;

 private:
  std::function<void(std::uint64_t, GuiContext&)> frame_;
};

WindowOptions test_options() { return {"TAVRO", "TAVRO", ImVec2(720, 460), ImVec2(620, 420), RgbaImage{}}; }

std::expected<void, std::string> run_script(const DrawingLayerChoice& layer,
                                            std::function<void(std::uint64_t, GuiContext&)> frame) {
  return run_window_shell(test_options(), layer, [&](GuiContext&) { return std::make_unique<ScriptedApp>(frame); });
}

struct NamedLayer {
  const char* name;
  DrawingLayerChoice choice;
};

std::vector<NamedLayer> all_layers() {
  return {{"card", CardLayer{}}, {"software", SoftwareLayer{software_renderer_settings()}}, {"opengl", OpenGlLayer{}}};
}

TEST(WindowShell, ARepaintCallbackFromAnotherThreadWakesTheSleepingLoop) {
  std::thread waker;
  std::uint64_t frames_before_wake = 0;
  std::atomic<bool> woken{false};
  auto run = run_script(CardLayer{}, [&](std::uint64_t frame, GuiContext& context) {
    if (frame == 5) {
      waker = std::thread([&, repaint = context.repaint_callback()] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        woken = true;
        repaint();
      });
    } else if (frame > 5 && !woken) {
      ++frames_before_wake;  // window events only: the loop does not spin
    } else if (woken) {
      context.close();
    }
  });
  waker.join();
  ASSERT_TRUE(run.has_value()) << run.error();
  EXPECT_LT(frames_before_wake, 10u);
}

TEST(WindowShell, ARepaintDeadlineWakesTheLoop) {
  auto run = run_script(SoftwareLayer{software_renderer_settings()}, [&](std::uint64_t frame, GuiContext& context) {
    if (frame == 5) context.request_repaint_after(std::chrono::milliseconds(100));
    if (frame > 5) context.close();
  });
  ASSERT_TRUE(run.has_value()) << run.error();
}

TEST(WindowShell, SoftwareDrawingWithoutAnyAdapterFails) {
  SoftwareSettings none{[](std::span<const Adapter> adapters) { return pick_software_adapter(adapters.first(0)); },
                        software_device_descriptor};
  auto run = run_script(SoftwareLayer{none}, [](std::uint64_t, GuiContext&) {});
  ASSERT_FALSE(run.has_value());
  EXPECT_NE(run.error().find("no drawing adapter at all"), std::string::npos);
}

// The window's picture of its third frame on the layer: the texture is made in the first
// frame and drawn in each; released after the picture.
std::optional<RgbaImage> picture_of_texture(const NamedLayer& layer,
                                            const std::function<ImTextureID(GuiContext&)>& make,
                                            const std::function<void(GuiContext&, ImTextureID)>& draw) {
  std::optional<ImTextureID> texture;
  std::optional<RgbaImage> picture;
  auto run = run_script(layer.choice, [&](std::uint64_t frame, GuiContext& context) {
    context.request_repaint();
    if (frame == 1) texture = make(context);
    draw(context, *texture);
    if (frame == 3) context.take_screenshot([&](const RgbaImage& shot) { picture = shot; });
    if (frame == 4) {
      context.release_texture(*texture);
      context.close();
    }
  });
  EXPECT_TRUE(run.has_value()) << layer.name << ": " << run.error();
  return picture;
}

std::array<int, 4> pixel_of(const RgbaImage& picture, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = &picture.pixels[(std::size_t{y} * picture.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// A texture of a red top half and a blue bottom half drawn over the whole window reads
// back the same way up, on every layer.
TEST(WindowShell, TexturesDrawAndThePictureReadsBackTopDown) {
  for (const NamedLayer& layer : all_layers()) {
    RgbaImage texture_picture{2, 2, {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255}};
    auto make = [&](GuiContext& context) {
      auto made = context.create_texture(RgbaImage{1, 1, {0, 255, 0, 255}});
      EXPECT_TRUE(made.has_value()) << made.error();
      // Another size replaces the contents under an id the caller keeps.
      auto updated = context.update_texture(*made, texture_picture);
      EXPECT_TRUE(updated.has_value()) << updated.error();
      return *updated;
    };
    auto picture = picture_of_texture(layer, make, [](GuiContext&, ImTextureID texture) {
      ImGui::GetBackgroundDrawList()->AddImage(texture, ImVec2(0, 0), ImGui::GetIO().DisplaySize);
    });
    ASSERT_TRUE(picture.has_value()) << layer.name;
    ASSERT_EQ(picture->width, 720u) << layer.name;
    ASSERT_EQ(picture->height, 460u) << layer.name;
    EXPECT_EQ(pixel_of(*picture, 360, 20), (std::array<int, 4>{255, 0, 0, 255})) << layer.name;
    EXPECT_EQ(pixel_of(*picture, 360, 440), (std::array<int, 4>{0, 0, 255, 255})) << layer.name;
  }
}

TEST(WindowShell, AnOpaqueImageIsCopiedWithoutBlendingIntoItsPlace) {
  for (const NamedLayer& layer : all_layers()) {
    // Alpha 0 throughout: blended, nothing of the picture would show.
    RgbaImage transparent{2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0}};
    auto make = [&](GuiContext& context) {
      auto made = context.create_texture(transparent);
      EXPECT_TRUE(made.has_value()) << made.error();
      return *made;
    };
    auto picture = picture_of_texture(layer, make, [](GuiContext& context, ImTextureID texture) {
      ImVec2 size = ImGui::GetIO().DisplaySize;
      context.add_opaque_image(*ImGui::GetBackgroundDrawList(), texture, ImVec2(0, 0), ImVec2(size.x / 2, size.y));
      // What is drawn after it still shows over it.
      ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(40, 40), IM_COL32(0, 255, 0, 255));
    });
    ASSERT_TRUE(picture.has_value()) << layer.name;
    EXPECT_EQ(pixel_of(*picture, 180, 60), (std::array<int, 4>{255, 0, 0, 255})) << layer.name;
    EXPECT_EQ(pixel_of(*picture, 180, 400), (std::array<int, 4>{0, 0, 255, 255})) << layer.name;
    EXPECT_EQ(pixel_of(*picture, 20, 20), (std::array<int, 4>{0, 255, 0, 255})) << layer.name;
    // The clear colour beside it.
    EXPECT_EQ(pixel_of(*picture, 540, 230), (std::array<int, 4>{0xEE, 0xF2, 0xF7, 255})) << layer.name;
  }
}

// A picture kept as an opaque texture (in whatever format the layer keeps such pictures) is
// drawn, scaled, to the very pixels of the same picture as a plain texture; also after it was
// made anew for another size.
TEST(WindowShell, AnOpaqueTextureDrawsTheSamePixelsAsAPlainOne) {
  RgbaImage scene{64, 48, std::vector<std::uint8_t>(64 * 48 * 4)};
  for (std::uint32_t y = 0; y < scene.height; ++y) {
    for (std::uint32_t x = 0; x < scene.width; ++x) {
      std::uint8_t* p = &scene.pixels[(std::size_t{y} * scene.width + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 4), p[1] = static_cast<std::uint8_t>(y * 5);
      p[2] = static_cast<std::uint8_t>((x * y) & 0xFF), p[3] = 255;
    }
  }
  auto draw = [](GuiContext& context, ImTextureID texture) {
    context.add_opaque_image(*ImGui::GetBackgroundDrawList(), texture, ImVec2(10.5f, 10), ImVec2(311, 240.5f));
  };
  for (const NamedLayer& layer : all_layers()) {
    auto picture_of = [&](auto create) {
      return picture_of_texture(
          layer,
          [&](GuiContext& context) {
            auto made = create(context, RgbaImage{1, 1, {0, 255, 0, 255}});
            EXPECT_TRUE(made.has_value()) << made.error();
            auto updated = context.update_texture(*made, scene);
            EXPECT_TRUE(updated.has_value()) << updated.error();
            return *updated;
          },
          draw);
    };
    auto plain = picture_of([](GuiContext& context, const RgbaImage& image) { return context.create_texture(image); });
    auto opaque =
        picture_of([](GuiContext& context, const RgbaImage& image) { return context.create_opaque_texture(image); });
    ASSERT_TRUE(plain.has_value() && opaque.has_value()) << layer.name;
    EXPECT_NE(pixel_of(*opaque, 160, 120), (std::array<int, 4>{0xEE, 0xF2, 0xF7, 255})) << layer.name;
    EXPECT_TRUE(plain->pixels == opaque->pixels) << layer.name;
  }
}

TEST(WindowShell, InnerSizeCommandResizesTheWindow) {
  ImVec2 seen;
  std::optional<RgbaImage> picture;
  auto run = run_script(OpenGlLayer{}, [&](std::uint64_t frame, GuiContext& context) {
    context.request_repaint();
    seen = ImGui::GetIO().DisplaySize;
    if (frame == 1) context.set_inner_size(1200, 780);
    if (frame > 1 && seen.x == 1200 && seen.y == 780 && !picture) {
      context.take_screenshot([&](const RgbaImage& shot) { picture = shot; });
    }
    if (picture || frame > 300) context.close();
  });
  ASSERT_TRUE(run.has_value()) << run.error();
  EXPECT_EQ(seen.x, 1200);
  EXPECT_EQ(seen.y, 780);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->width, 1200u);
  EXPECT_EQ(picture->height, 780u);
}

// Xvfb here has no window manager, so nobody makes the window full screen: the frames read
// that back, and once the window manager's time is up SDL is told so, and the frames are laid
// out for the window as it is again. (With a window manager: tests/ui/window_remote_view_e2e.)
TEST(WindowShell, FullScreenThatNobodyMadeIsNotPretended) {
  bool ever_full_screen = false;
  bool laid_out_for_the_screen = false;
  bool back = false;
  auto started = std::chrono::steady_clock::now();
  auto run = run_script(SoftwareLayer{software_renderer_settings()}, [&](std::uint64_t frame, GuiContext& context) {
    ImVec2 size = ImGui::GetIO().DisplaySize;
    ever_full_screen = ever_full_screen || context.window_full_screen();
    if (frame == 1) context.set_full_screen(true);
    if (size.x == 1280 && size.y == 800) laid_out_for_the_screen = true;
    back = frame > 1 && size.x == 720 && size.y == 460 &&
           std::chrono::steady_clock::now() - started > std::chrono::seconds(1);
    // Without input the loop waits for the check itself; these frames only watch.
    context.request_repaint_after(std::chrono::milliseconds(100));
    if (back || frame > 100) context.close();
  });
  ASSERT_TRUE(run.has_value()) << run.error();
  EXPECT_FALSE(ever_full_screen);
  EXPECT_TRUE(laid_out_for_the_screen);  // SDL's own belief, until it is told
  EXPECT_TRUE(back);
}

SDL_Event key_event(std::uint32_t type, SDL_Scancode scancode, std::uint16_t mod) {
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
  event.key.keysym.mod = mod;
  return event;
}

// Ctrl+A as xdotool sends it, all queued before one frame: some frame still sees Ctrl and A
// down together, and text typed after a click comes in a frame after the click's.
TEST(WindowShell, InputQueuedTogetherReachesTheFramesInTurn) {
  bool saw_ctrl_a = false;
  std::uint64_t click_frame = 0;
  std::uint64_t text_frame = 0;
  auto run = run_script(SoftwareLayer{software_renderer_settings()}, [&](std::uint64_t frame, GuiContext& context) {
    ImGuiIO& io = ImGui::GetIO();
    if (frame == 6) {
      for (SDL_Event event :
           {key_event(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL), key_event(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_LCTRL),
            key_event(SDL_KEYUP, SDL_SCANCODE_LCTRL, KMOD_NONE), key_event(SDL_KEYUP, SDL_SCANCODE_A, KMOD_NONE)}) {
        SDL_PushEvent(&event);
      }
      SDL_Event press{};
      press.type = SDL_MOUSEBUTTONDOWN;
      press.button.button = SDL_BUTTON_LEFT;
      press.button.state = SDL_PRESSED;
      SDL_Event release = press;
      release.type = SDL_MOUSEBUTTONUP;
      release.button.state = SDL_RELEASED;
      SDL_Event text{};
      text.type = SDL_TEXTINPUT;
      text.text.text[0] = 'x';
      for (SDL_Event event : {press, release, text}) SDL_PushEvent(&event);
    }
    if (io.KeyCtrl && io.KeysDown[SDL_SCANCODE_A]) saw_ctrl_a = true;
    if (io.MouseDown[0] && click_frame == 0) click_frame = frame;
    if (!io.InputQueueCharacters.empty() && text_frame == 0) text_frame = frame;
    context.request_repaint();
    if (frame > 40) context.close();
  });
  ASSERT_TRUE(run.has_value()) << run.error();
  EXPECT_TRUE(saw_ctrl_a);
  ASSERT_NE(click_frame, 0u);
  EXPECT_GT(text_frame, click_frame);
}

SDL_Event text_event(char c) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  event.text.text[0] = c;
  return event;
}

void push_events(std::initializer_list<SDL_Event> events) {
  for (SDL_Event event : events) SDL_PushEvent(&event);
}

// A text box handed the keyboard back after its Enter (as the chat box is) takes it in the next
// frame and keys only from the one after: the BackSpace and the letter typed at once after the
// Enter both reach it.
TEST(WindowShell, KeysTypedWhileATextBoxTakesTheKeyboardBackReachIt) {
  std::string text;
  bool entered = false;
  auto run = run_script(SoftwareLayer{software_renderer_settings()}, [&](std::uint64_t frame, GuiContext& context) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::Begin("box", nullptr, ImGuiWindowFlags_NoDecoration);
    if (frame == 6) ImGui::SetKeyboardFocusHere();
    ImGui::InputText("##box", &text);
    if (frame == 9) push_events({text_event('a'), text_event('b')});
    if (frame == 12) {
      push_events({key_event(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_NONE),
                   key_event(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_NONE),
                   key_event(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, KMOD_NONE),
                   key_event(SDL_KEYUP, SDL_SCANCODE_BACKSPACE, KMOD_NONE), text_event('y')});
    }
    if (ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false)) {
      ImGui::SetKeyboardFocusHere(-1);
      entered = true;
    }
    ImGui::End();
    context.request_repaint();
    if (frame > 40) context.close();
  });
  ASSERT_TRUE(run.has_value()) << run.error();
  ASSERT_TRUE(entered);
  EXPECT_EQ(text, "ay");
}

TEST(WindowShell, EveryTableFontIsLoaded) {
  auto run = run_script(SoftwareLayer{software_renderer_settings()}, [&](std::uint64_t, GuiContext& context) {
    for (const FontSpec& entry : font_table()) {
      ImFont* loaded = font(entry.face, entry.size);
      EXPECT_EQ(loaded->FontSize, entry.size);
      for (ImWchar c : {0x2026, 0x00B7, 0x25CF, 0x25CB, 0x27F3, 0x25BC, 0x25B2, 0x2193, 0x2191, 0xE000, 0xE001}) {
        EXPECT_NE(loaded->FindGlyphNoFallback(c), nullptr) << entry.size << " " << c;
      }
    }
    context.close();
  });
  ASSERT_TRUE(run.has_value()) << run.error();
}

// The sum of the colour differences between two parts of the same size of two pictures.
long difference(const RgbaImage& a, ImVec2 at_a, const RgbaImage& b, ImVec2 at_b, ImVec2 size) {
  long sum = 0;
  for (int y = 0; y < static_cast<int>(size.y); ++y) {
    for (int x = 0; x < static_cast<int>(size.x) * 4; ++x) {
      auto pixel = [&](const RgbaImage& image, ImVec2 at) {
        return image
            .pixels[(static_cast<std::size_t>(at.y) + y) * image.width * 4 + static_cast<std::size_t>(at.x) * 4 + x];
      };
      sum += std::abs(pixel(a, at_a) - pixel(b, at_b));
    }
  }
  return sum;
}

// A text from outside with characters that the start atlas lacks: drawn as replacement
// characters in its first frame, as itself once the shell has taken them between frames and
// uploaded the atlas again, on every layer; replacement characters drawn beside it look the same
// before and after, so the texture matches the atlas built anew.
TEST(WindowShell, ATextsNewCharactersAreDrawnFromTheNextFrameOn) {
  const ImVec2 text_at(10, 10), replacement_at(10, 50), size(90, 24);
  for (const NamedLayer& layer : all_layers()) {
    std::optional<RgbaImage> before, after;
    auto run = run_script(layer.choice, [&](std::uint64_t frame, GuiContext& context) {
      ImDrawList* painter = ImGui::GetForegroundDrawList();
      painter->AddText(font(TextStyle::Heading), 18, text_at, IM_COL32_BLACK, drawable_outside_text("ż你€").c_str());
      painter->AddText(font(TextStyle::Heading), 18, replacement_at, IM_COL32_BLACK, "\uFFFD\uFFFD\uFFFD");
      if (frame == 1) context.take_screenshot([&](const RgbaImage& shot) { before = shot; });
      if (frame == 3) context.take_screenshot([&](const RgbaImage& shot) { after = shot; });
      if (frame == 4) context.close();
      context.request_repaint();
    });
    ASSERT_TRUE(run.has_value()) << layer.name << ": " << run.error();
    ASSERT_TRUE(before && after) << layer.name;
    EXPECT_EQ(difference(*before, text_at, *before, replacement_at, size), 0) << layer.name << ": not drawn at first";
    EXPECT_GT(difference(*after, text_at, *after, replacement_at, size), 10000) << layer.name << ": not drawn after";
    EXPECT_LT(difference(*before, replacement_at, *after, replacement_at, size), 2000) << layer.name;
  }
}

}  // namespace
}  // namespace tavro::ui
