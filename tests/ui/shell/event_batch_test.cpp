#include "ui/shell/event_batch.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tavro::ui {
namespace {

SDL_Event of_type(Uint32 type) {
  SDL_Event event{};
  event.type = type;
  return event;
}

// The first event of the sequence that waits for the next frame; none when all go in one.
std::optional<std::size_t> first_waiting(const std::vector<Uint32>& types, bool keys_wait = false) {
  EventBatch batch(keys_wait);
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (batch.waits(of_type(types[i]))) return i;
  }
  return std::nullopt;
}

TEST(EventBatch, AnEventThatWouldChangeWhatAnEarlierOneMeantWaits) {
  constexpr Uint32 kDown = SDL_KEYDOWN, kUp = SDL_KEYUP, kText = SDL_TEXTINPUT, kMove = SDL_MOUSEMOTION,
                   kPress = SDL_MOUSEBUTTONDOWN, kRelease = SDL_MOUSEBUTTONUP, kWheel = SDL_MOUSEWHEEL,
                   kWindow = SDL_WINDOWEVENT;
  struct Case {
    const char* name;
    std::vector<Uint32> types;
    bool keys_wait;
    std::optional<std::size_t> waits_from;
  } cases[] = {
      {"a typed letter: its release after its press", {kDown, kText, kUp}, false, 2},
      {"a key's release, then the next key's press and letter", {kUp, kDown, kText}, false, std::nullopt},
      {"keys after a click", {kPress, kRelease}, false, 1},
      {"a letter after a click", {kPress, kText}, false, 1},
      {"letters after a frame that asked for the keyboard", {kText}, true, 0},
      {"moves and clicks while the keyboard is asked for", {kMove, kPress}, true, 1},
      {"a press where the pointer went", {kMove, kPress}, false, 1},
      {"a drag's first move after its press", {kPress, kMove}, false, 1},
      {"a drag's release after its moves", {kMove, kMove, kRelease}, false, 2},
      {"the wheel after a click", {kPress, kWheel}, false, 1},
      {"moves and the wheel together", {kMove, kMove, kWheel, kMove}, false, std::nullopt},
      {"a key while the pointer moves", {kMove, kDown, kMove}, false, std::nullopt},
      {"a click after a window change", {kWindow, kPress}, false, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(first_waiting(c.types, c.keys_wait), c.waits_from) << c.name;
}

}  // namespace
}  // namespace tavro::ui
