#pragma once
// A frame drawn behind content whose size is known only once the content is drawn: the content
// goes to the upper channel of a splitter of the frame's own (so frames nest), the frame to the
// lower one when the content is done.
#include <imgui.h>

#include <cstdint>
#include <optional>

#include "ui/decide/screen_rect.h"

namespace tavro::ui {

struct ContentFrameStyle {
  std::uint32_t fill;
  std::optional<std::uint32_t> border;  // 1 point
  ImVec2 margin;                        // left and right, top and bottom
  float rounding = 0.0f;
  ImDrawFlags corners = ImDrawFlags_RoundCornersAll;
};

class [[nodiscard]] ContentFrame {
 public:
  explicit ContentFrame(const ContentFrameStyle& style);
  ContentFrame(const ContentFrame&) = delete;
  ContentFrame& operator=(const ContentFrame&) = delete;
  // Draws the frame around what was drawn since construction, unless finish() did.
  ~ContentFrame();

  // Draws the frame and returns the rectangle it took, margins included.
  ScreenRect finish();

 private:
  ContentFrameStyle style_;
  ImDrawList* painter_;
  ImDrawListSplitter splitter_;
  ImVec2 start_;
  bool finished_ = false;
};

}  // namespace tavro::ui
