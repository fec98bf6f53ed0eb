#include "main/window_process.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "base/crash.h"
#include "main/software_drawing.h"
#include "ui/screens/app.h"
#include "ui/shell/icon.h"

namespace tavro {
namespace {

std::exception_ptr thrown(auto failure) {
  try {
    throw failure;
  } catch (...) {
    return std::current_exception();
  }
}

TEST(FailurePayloadText, TextPayloadsGiveTheirTextOthersAFixedOne) {
  EXPECT_EQ(failure_payload_text(thrown(InvariantFailure(std::string("icon")))), "icon");
  EXPECT_EQ(failure_payload_text(thrown(InvariantFailure(std::nullopt))), "it stopped unexpectedly");
  EXPECT_EQ(failure_payload_text(thrown(std::runtime_error("built " + std::to_string(42)))), "built 42");
  EXPECT_EQ(failure_payload_text(thrown(7)), "it stopped unexpectedly");
}

TEST(WindowRunFailure, NormalEndFrameworkErrorOrFailurePayload) {
  EXPECT_EQ(window_run_failure([]() -> std::expected<void, std::string> { return {}; }), std::nullopt);
  EXPECT_EQ(window_run_failure(
                []() -> std::expected<void, std::string> { return std::unexpected(std::string(kNoAdapterText)); }),
            "no drawing adapter at all");

  std::vector<std::string> reported;
  CrashHook previous =
      set_crash_hook([&](const FailureReport& report) { reported.push_back(describe_failure(report)); });
  auto without_text = window_run_failure([]() -> std::expected<void, std::string> { fail_invariant_without_text(); });
  auto built = window_run_failure(
      []() -> std::expected<void, std::string> { throw std::runtime_error("bad " + std::to_string(1)); });
  set_crash_hook(previous);

  ASSERT_TRUE(without_text.has_value());
  EXPECT_EQ(window_failed_text(Renderer::Opengl, *without_text), "OpenGL failed: it stopped unexpectedly");
  EXPECT_EQ(built, "bad 1");
  // The invariant failure was reported where it happened, the other one by the catch.
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[1].substr(reported[1].find('\n') + 1), "bad 1");
}

TEST(TestCrashRequested, MatchesWholePiecesOnly) {
  struct Case {
    std::optional<std::string> variable;
    Renderer renderer;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"software", Renderer::Software, true},
      {"software", Renderer::Card, false},
      {"card,software", Renderer::Card, true},
      {"card,software", Renderer::Software, true},
      {"card,software", Renderer::Opengl, false},
      {"software, card", Renderer::Card, false},
      {",,", Renderer::Card, false},
      {"", Renderer::Opengl, false},
      {"Card", Renderer::Card, false},
      {std::string("card\xff"), Renderer::Card, false},
      {std::string("card,\xff"), Renderer::Card, false},
      {std::nullopt, Renderer::Card, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(test_crash_requested(c.variable, c.renderer), c.expected) << c.variable.value_or("<unset>");
  }
}

TEST(WindowOptions, NameSizesAndIcon) {
  auto icon = ui::decode_picture_rgba(ui::icon_png());
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 256u);
  EXPECT_EQ(icon->height, 256u);
  ui::WindowOptions options = window_options(*icon);
  EXPECT_EQ(options.title, "TAVRO");
  EXPECT_EQ(options.application_name, "TAVRO");
  EXPECT_EQ(options.inner_size.x, 720);
  EXPECT_EQ(options.inner_size.y, 460);
  EXPECT_EQ(options.min_inner_size.x, 620);
  EXPECT_EQ(options.min_inner_size.y, 420);
}

TEST(WindowOptions, TheIconIsARoundedSquareWithClearCorners) {
  auto icon = ui::decode_picture_rgba(ui::icon_png());
  ASSERT_TRUE(icon.has_value());
  auto alpha = [&](int x, int y) { return icon->pixels[(y * 256 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(255, 255), 0);
  EXPECT_EQ(alpha(128, 128), 255);
}

TEST(DrawingLayerFor, EachRendererItsLayer) {
  EXPECT_TRUE(std::holds_alternative<ui::CardLayer>(drawing_layer_for(Renderer::Card)));
  EXPECT_TRUE(std::holds_alternative<ui::OpenGlLayer>(drawing_layer_for(Renderer::Opengl)));
  auto software = drawing_layer_for(Renderer::Software);
  ASSERT_TRUE(std::holds_alternative<ui::SoftwareLayer>(software));
  const ui::SoftwareSettings& settings = std::get<ui::SoftwareLayer>(software).settings;
  EXPECT_FALSE(settings.pick_adapter({}).has_value());
  EXPECT_EQ(settings.device_request({0, "cpu", ui::DeviceType::Cpu, 16384}).max_texture_side_2d, 8192u);
}

TEST(DrawingWithText, NamesAdapterApiAndType) {
  EXPECT_EQ(ui::drawing_with_text({"llvmpipe (LLVM 15.0.6, 256 bits)", "opengl", ui::DeviceType::Cpu}),
            "drawing with llvmpipe (LLVM 15.0.6, 256 bits) (opengl, Cpu)");
  EXPECT_EQ(ui::drawing_with_text({"Card", "opengles2", ui::DeviceType::DiscreteGpu}),
            "drawing with Card (opengles2, DiscreteGpu)");
}

}  // namespace
}  // namespace tavro
