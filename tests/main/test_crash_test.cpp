#include <gtest/gtest.h>

#include "main/window_process.h"

namespace tavro {
namespace {

TEST(TestCrashVariable, MatchesWholePiecesOnly) {
  struct Case {
    std::optional<std::string> value;
    Renderer renderer;
    bool crash;
  } cases[] = {
      {"software", Renderer::Software, true},
      {"software", Renderer::Card, false},
      {"card,software", Renderer::Card, true},
      {"card,software", Renderer::Software, true},
      {"card,software", Renderer::Opengl, false},
      {" card", Renderer::Card, false},
      {"card ", Renderer::Card, false},
      {",,opengl,", Renderer::Opengl, true},
      {"", Renderer::Card, false},
      {"CARD", Renderer::Card, false},
      {std::string("card,\xFF"), Renderer::Card, false},  // not valid text: ignored as a whole
      {std::nullopt, Renderer::Card, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(test_crash_requested(c.value, c.renderer), c.crash)
        << c.value.value_or("<unset>") << " / " << short_name(c.renderer);
  }
}

}  // namespace
}  // namespace tavro
